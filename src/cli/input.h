// Reading quorvel-cv's input and choosing its road: the named files in order, as one text, as
// cat joins them, read as text from outside is (core/text/outside_text.h).
//
// Input in which every line is one plain decimal number (cli/native_road/plain_number.h, blanks
// around allowed) takes the native road: the reader keeps only the numbers, 8 bytes each, up to a
// budget in memory and the rest in a temporary file (cli/native_road/number_store.h), and the text
// is never held, so the size of the input has no limit but the disk. (Regular files need not keep
// the numbers at all: cli/native_road/regular_files.h reads them twice.) Any other input takes the
// engine road, as the window's does: the text goes to the calculation script, whose limit
// (script::kEngineStringLengthLimit) is checked as the text comes in against every byte the reader
// holds, whatever the bytes, so that input over it is refused one byte past it and the memory held
// stays near it. The text is taken in pieces cut at whole characters: at most a trailing CR or the
// start of a character still coming in waits. When a line that is not plain turns up after plain
// ones, the lines already read are written back from their numbers (digits that read back exactly,
// the first space kept where it counts), which gives the engine the fields of the original text
// without holding it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/native_road/number_store.h"
#include "cli/native_road/part_scanner.h"
#include "cli/native_road/plain_lines.h"
#include "cli/native_road/worker_pool.h"
#include "cli/strict.h"

namespace quorvel::cli {

struct ReaderSettings {
    bool strict = false;      // refuse input in which a line is not one decimal number
    bool engineOnly = false;  // every input takes the engine road
    // The engine road's, in bytes held: the text after the rule, UTF-8, with what is held
    // back. The engine's argument, the same text in GBK, is never longer.
    std::size_t lengthLimit;
    // The native road's numbers kept in memory before they go to a temporary file
    // (cli/native_road/number_store.h), and how many go at a time.
    std::size_t numberBudget = NumberStore::kDefaultBudget;
    std::size_t numberBlock = NumberStore::kBlock;
    // The threads that parse plain lines (cli/native_road/part_scanner.h), and the least bytes fed
    // at once that are worth sharing among them (small ones are for tests).
    unsigned threads = 1;
    std::size_t smallestSharedBlock = std::size_t{1} << 16;
};

enum class Road {
    Native,      // `numbers` holds every line's number
    Engine,      // `engineText` holds LF lines that give the input's fields
    Empty,       // no byte of text at all
    TooLarge,    // the engine road, over its limit
    NotANumber,  // --strict: `badLine` is the first line that is not a number
    Failed,      // the numbers' temporary file failed: `error` says why
};

struct ReadOutcome {
    Road road = Road::Empty;
    NumberStore numbers;
    // The text after the rule for text from outside, with LF line breaks, in UTF-8: what the
    // window would hand the calculation, or lines that give the same fields.
    std::string engineText;
    std::optional<BadLine> badLine;
    std::string error;
    // Where lines were written back from their numbers: their length as read and as written
    // (the written never exceeds the read; the fuzz target checks it).
    std::size_t readPrefixBytes = 0;
    std::size_t rebuiltPrefixBytes = 0;
};

// Takes the input in pieces of any size, as it comes.
class InputReader {
public:
    explicit InputReader(ReaderSettings settings);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Takes the next bytes. False once the outcome is settled (a refusal), so that the rest of
    // the input need not be read.
    bool Feed(std::string_view bytes);
    // The input has ended.
    ReadOutcome Finish();

private:
    enum class State { Start, Native, Engine, Settled };

    void TakeByteOrderMark(bool atEnd);
    void FeedNative(std::string_view bytes);
    void TakeScan(const PlainScan& scan);
    void ConsumeLines(bool atEnd);
    void SwitchToEngine(std::size_t restStart, bool atEnd);
    void ConsumeEngineText(bool atEnd);
    void Settle(Road road);
    // False, the road settled as Failed, once the numbers' temporary file has failed.
    bool CheckNumbers();

    ReaderSettings settings_;
    // With more than one thread: the plain lines of a large block are parsed on all of them.
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<PartScanner> parts_;
    State state_ = State::Start;
    std::string pending_;  // bytes read but not yet taken
    ReadOutcome outcome_;
    bool sawSpace_ = false;        // a plain line held a space (the script removes the first)
    std::size_t lineBytes_ = 0;    // the plain lines' bytes after the rule, line breaks included
    std::size_t engineBytes_ = 0;  // the engine argument's length so far, for the original text
};

// Feeds the bytes of every file in `files` ("-" is standard input; no file at all means
// standard input) to `reader`, stopping early once it needs no more. On the first file that
// cannot be opened or read, stops and returns false with `error` naming the file and the
// reason.
bool FeedInputs(const std::vector<std::string>& files, InputReader& reader, std::string& error);
// The same, to any taker of bytes, which returns false once it needs no more.
bool FeedInputs(const std::vector<std::string>& files,
                const std::function<bool(std::string_view)>& feed, std::string& error);

}  // namespace quorvel::cli

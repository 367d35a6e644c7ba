// One column of records (cli/fields.h): the picker that takes simple records whole, fed in
// pieces of any size, must give the lines, the verdict and the error of the picker that takes
// every byte one at a time, fed all at once. The two passes over the column of a regular file
// (cli/native_road/column_passes.h), in windows of a few bytes on one to three threads, must give
// the fields the reader of a pipe gives for those lines where it takes the native road, and hand
// the input to that reader's road otherwise.
//
// The first byte chooses the separator (comma with quoting, tab, semicolon, a quote, a LF, a
// CR, a space, or runs of blanks), the field (1 to 4) and whether a header names it ("x") or
// is skipped; the second the size of the pieces (0: all at once), which also gives the passes'
// blocks and threads. The rest is the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/fields.h"
#include "cli/input.h"
#include "cli/native_road/column_passes.h"
#include "cli/native_road/native_statistics.h"
#include "cli/native_road/regular_files.h"
#include "fuzz/check.h"

namespace {

using quorvel::cli::FieldChoice;
using quorvel::cli::FieldPicker;
using quorvel::cli::PickerPace;

struct Picked {
    bool ok = true;
    std::string lines;
    std::string error;
};

Picked Pick(const FieldChoice& choice, PickerPace pace, std::string_view input, std::size_t piece) {
    FieldPicker picker(choice, pace);
    Picked picked;
    const std::size_t step = piece == 0 ? std::max<std::size_t>(input.size(), 1) : piece;
    for (std::size_t at = 0; picked.ok && at < input.size(); at += step)
        picked.ok = picker.Feed(input.substr(at, step), picked.lines);
    picked.ok = picked.ok && picker.Finish(picked.lines);
    picked.error = picker.error();
    return picked;
}

void Compare(const char* what, const Picked& a, const Picked& b) {
    if (a.ok == b.ok && a.lines == b.lines && a.error == b.error) return;
    std::fprintf(stderr, "%s: ok %d / %d, errors '%s' / '%s'\n", what, a.ok, b.ok, a.error.c_str(),
                 b.error.c_str());
    quorvel::fuzz::PrintBytes("whole records", a.lines);
    quorvel::fuzz::PrintBytes("byte at a time", b.lines);
    quorvel::fuzz::Fail("whole records and the byte at a time pick different lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const std::optional<char> kSeparators[] = {',',  '\t', ';', '"',
                                                      '\n', '\r', ' ', std::nullopt};
    FieldChoice choice;
    choice.separator = kSeparators[data[0] & 7];
    choice.number = ((data[0] >> 3) & 3) + 1;
    choice.header = (data[0] & 0x20) != 0;
    if (choice.header && (data[0] & 0x40) != 0) {
        choice.name = "x";
        choice.number = 0;
    }
    const std::size_t piece = data[1];
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

    const Picked bytewise = Pick(choice, PickerPace::Bytes, input, 0);
    Compare("all at once", Pick(choice, PickerPace::Records, input, 0), bytewise);
    Compare("in pieces", Pick(choice, PickerPace::Records, input, piece), bytewise);

    // The reader of a pipe, given the picked lines.
    quorvel::cli::ReaderSettings settings{false, false, std::size_t{1} << 30};
    quorvel::cli::InputReader reader(settings);
    if (!bytewise.lines.empty()) reader.Feed(bytewise.lines);
    const quorvel::cli::ReadOutcome outcome = reader.Finish();
    std::string expected;
    if (bytewise.ok && outcome.road == quorvel::cli::Road::Native) {
        const auto f = quorvel::cli::NativeFields(outcome.numbers);
        expected = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3];
    }
    const bool empty = bytewise.ok && outcome.road == quorvel::cli::Road::Empty;

    const quorvel::cli::BytesInput file(input);
    const unsigned threads = 1 + piece % 3;
    const std::size_t block = 1 + piece / 3 % 16;
    const std::size_t kept = piece & 0x80 ? 0 : 1000;
    const quorvel::cli::TwoPassResult passes =
        quorvel::cli::ComputeColumnPasses(file, choice, {threads, block, kept});
    const auto& f = passes.fields;
    const std::string got = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3];
    using quorvel::cli::TwoPassStatus;
    // The reader drops a byte-order mark that begins the first line; the passes leave such a
    // line to the reader's road.
    const bool markFirst = bytewise.lines.rfind("\xEF\xBB\xBF", 0) == 0;
    const bool agrees = passes.status == TwoPassStatus::Computed ? got == expected
                        : passes.status == TwoPassStatus::Empty  ? empty
                        : passes.status == TwoPassStatus::NotPlain
                            ? (expected.empty() && !empty) || markFirst
                            : false;
    if (!agrees) {
        std::fprintf(stderr, "%u threads, %zu-byte blocks: status %d, fields %s\n  reader: %s\n",
                     threads, block, static_cast<int>(passes.status), got.c_str(),
                     expected.c_str());
        quorvel::fuzz::Fail("the passes over the column and the reader of its lines differ");
    }
    return 0;
}

#include "cli/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/language.h"
#include "cli/native_road/js_number.h"
#include "cli/native_road/plain_lines.h"
#include "cli/native_road/plain_number.h"
#include "core/ascii.h"
#include "core/platform/codepage/codepage.h"
#include "core/text/outside_text.h"
#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Of a line that --strict refuses, the message needs no more than this.
constexpr std::size_t kLongestQuotedLine = std::size_t{1} << 16;

struct LineEnd {
    std::size_t end;          // where the line's own bytes end
    std::size_t breakLength;  // 0 for the last line of the input, which has no line break
};

// The end of the line that starts at `pos`: LF, CR, CR LF, U+2028 or U+2029. Nothing while the
// bytes at hand do not tell yet (no line break, or a CR or the start of a separator last).
std::optional<LineEnd> FindLineEnd(std::string_view s, std::size_t pos, bool atEnd) {
    const char* p = s.data();
    const std::size_t n = s.size();
    for (std::size_t i = pos;; ++i) {
        i = ascii::FindByteOrNonAscii(p, i, n, '\n', '\r');
        if (i == n) return atEnd ? std::optional<LineEnd>(LineEnd{n, 0}) : std::nullopt;
        if (p[i] == '\n') return LineEnd{i, 1};
        if (p[i] == '\r') {
            if (i + 1 < n) return LineEnd{i, std::size_t{p[i + 1] == '\n' ? 2u : 1u}};
            return atEnd ? std::optional<LineEnd>(LineEnd{i, 1}) : std::nullopt;
        }
        if (p[i] != '\xE2') continue;
        if (i + 2 < n) {
            if (p[i + 1] == '\x80' && (p[i + 2] == '\xA8' || p[i + 2] == '\xA9'))
                return LineEnd{i, 3};
        } else if (!atEnd && (i + 1 == n || p[i + 1] == '\x80')) {
            return std::nullopt;
        }
    }
}

bool IsNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

// Bytes that can stand in a plain line before its end is seen: the number's, the blanks
// (with the no-break space's two bytes), the first two of a line separator and a CR, which
// may be the first of CR LF.
bool CanBeInPlainLine(char c) {
    return IsNumberByte(c) || c == ' ' || c == '\t' || c == '\xC2' || c == '\xA0' || c == '\xE2' ||
           c == '\x80' || c == '\r';
}

// Where `pending` can be cut so that no character and no CR LF straddles the cut: before a
// trailing CR (an LF may follow) or before the bytes of a character still coming in (a lead
// byte and fewer continuation bytes than it announces). Holds back at most three bytes.
std::size_t WholeCharactersEnd(std::string_view pending) {
    const std::size_t n = pending.size();
    if (n > 0 && pending[n - 1] == '\r') return n - 1;
    std::size_t start = n;  // the last character's first byte
    while (start > 0 && n - start < 4 &&
           (static_cast<unsigned char>(pending[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return n;  // continuation bytes only: no character of them is coming in
    const auto lead = static_cast<unsigned char>(pending[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return n - (start - 1) < length ? start - 1 : n;
}

}  // namespace

InputReader::InputReader(ReaderSettings settings) : settings_(settings) {
    outcome_.numbers = NumberStore(settings.numberBudget, settings.numberBlock);
    if (settings.threads > 1 && !settings.engineOnly) {
        pool_ = std::make_unique<WorkerPool>(settings.threads);
        parts_ = std::make_unique<PartScanner>(*pool_);
    }
}

InputReader::~InputReader() = default;

bool InputReader::CheckNumbers() {
    if (!outcome_.numbers.failed()) return true;
    outcome_.error = outcome_.numbers.error();
    Settle(Road::Failed);
    return false;
}

bool InputReader::Feed(std::string_view bytes) {
    if (state_ == State::Settled) return false;
    if (state_ == State::Native) {
        FeedNative(bytes);
        if (state_ == State::Native) CheckNumbers();
        return state_ != State::Settled;
    }
    pending_.append(bytes);
    if (state_ == State::Start) TakeByteOrderMark(false);
    if (state_ == State::Native) {
        ConsumeLines(false);
    } else if (state_ == State::Engine) {
        ConsumeEngineText(false);
    }
    return state_ != State::Settled;
}

void InputReader::FeedNative(std::string_view bytes) {
    if (!pending_.empty()) {
        // The line carried over is completed first: up to the first LF, which ends a line
        // whatever came before it.
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t take =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1
               : bytes.size();
        pending_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        ConsumeLines(false);
        if (state_ != State::Native || !pending_.empty()) {
            if (!bytes.empty() && (state_ == State::Native || state_ == State::Engine)) {
                pending_.append(bytes);
                if (state_ == State::Native) ConsumeLines(false);
                if (state_ == State::Engine) ConsumeEngineText(false);
            }
            return;
        }
    }
    // The lines are read where they lie; only what they do not settle is kept.
    // Blocks too small to be worth waking the other threads for are parsed here.
    const PlainScan scan =
        parts_ && bytes.size() >= settings_.smallestSharedBlock
            ? parts_->Scan(bytes, false,
                           [this](const double* xs, std::size_t n) {
                               for (std::size_t i = 0; i < n; ++i) outcome_.numbers.Add(xs[i]);
                           })
            : ScanPlainLines(bytes, false, [this](double value) { outcome_.numbers.Add(value); });
    TakeScan(scan);
    if (scan.consumed == bytes.size()) return;
    pending_.assign(bytes.data() + scan.consumed, bytes.size() - scan.consumed);
    ConsumeLines(false);
}

void InputReader::TakeScan(const PlainScan& scan) {
    sawSpace_ = sawSpace_ || scan.sawSpace;
    lineBytes_ += scan.lineBytes;
}

ReadOutcome InputReader::Finish() {
    if (state_ == State::Start) TakeByteOrderMark(true);
    if (state_ == State::Native) ConsumeLines(true);
    if (state_ == State::Native) CheckNumbers();
    if (state_ == State::Engine) ConsumeEngineText(true);
    switch (state_) {
        case State::Start: break;
        case State::Native:
            outcome_.road = outcome_.numbers.size() == 0 ? Road::Empty : Road::Native;
            break;
        case State::Engine: {
            const std::string& text = outcome_.engineText;
            if (settings_.strict && !text.empty()) {
                if (auto bad = FirstLineNotANumber(text)) {
                    outcome_.badLine = std::move(bad);
                    outcome_.road = Road::NotANumber;
                    break;
                }
            }
            // One line break at the very end is no part of the argument.
            const std::size_t argument =
                engineBytes_ - (!text.empty() && text.back() == '\n' ? 1 : 0);
            outcome_.road = text.empty()                       ? Road::Empty
                            : argument > settings_.lengthLimit ? Road::TooLarge
                                                               : Road::Engine;
            break;
        }
        case State::Settled: break;
    }
    if (outcome_.road == Road::TooLarge) outcome_.engineText = std::string();
    state_ = State::Settled;
    return std::move(outcome_);
}

void InputReader::TakeByteOrderMark(bool atEnd) {
    if (!atEnd && pending_.size() < text::kUtf8ByteOrderMark.size() &&
        text::kUtf8ByteOrderMark.substr(0, pending_.size()) == pending_)
        return;
    if (std::string_view(pending_).substr(0, text::kUtf8ByteOrderMark.size()) ==
        text::kUtf8ByteOrderMark)
        pending_.erase(0, text::kUtf8ByteOrderMark.size());
    state_ = settings_.engineOnly ? State::Engine : State::Native;
}

void InputReader::ConsumeLines(bool atEnd) {
    std::size_t pos = 0;
    for (;;) {
        const PlainScan scan =
            ScanPlainLines(std::string_view(pending_).substr(pos), atEnd,
                           [this](double value) { outcome_.numbers.Add(value); });
        TakeScan(scan);
        pos += scan.consumed;
        if (scan.stop == ScanStop::End) break;
        const std::optional<LineEnd> end =
            scan.stop == ScanStop::Incomplete ? std::nullopt : FindLineEnd(pending_, pos, atEnd);
        if (!end) {
            // A line still coming in: wait for its end, unless it cannot be plain any more
            // or is longer than the native road takes.
            const std::string_view partial = std::string_view(pending_).substr(pos);
            const bool hopeless = !std::all_of(partial.begin(), partial.end(), CanBeInPlainLine);
            if (hopeless && settings_.strict) {
                if (partial.size() < kLongestQuotedLine) break;
                std::string quoted(partial.substr(0, kLongestQuotedLine));
                text::ToLfLinesInPlace(quoted, text::PieceAt::AfterStart);
                outcome_.badLine = BadLine{outcome_.numbers.size() + 1, std::move(quoted)};
                Settle(Road::NotANumber);
                return;
            }
            if (hopeless || partial.size() > kLongestPlainLine) {
                SwitchToEngine(pos, atEnd);
                return;
            }
            break;
        }
        // A whole line that is not one plain number.
        const std::string_view line(pending_.data() + pos, end->end - pos);
        if (settings_.strict) {
            std::string quoted(line.substr(0, kLongestQuotedLine));
            text::ToLfLinesInPlace(quoted, text::PieceAt::AfterStart);
            outcome_.badLine = BadLine{outcome_.numbers.size() + 1, std::move(quoted)};
            Settle(Road::NotANumber);
            return;
        }
        SwitchToEngine(pos, atEnd);
        return;
    }
    pending_.erase(0, pos);
}

void InputReader::SwitchToEngine(std::size_t restStart, bool atEnd) {
    // The lines read so far, written back from their numbers. The script removes the first
    // space of the whole text: where one of these lines held it, a space in front stands for
    // it, so that the same space of the rest stays; where none did, the rest's first space
    // is the text's first here too.
    if (lineBytes_ > settings_.lengthLimit + 1) {
        Settle(Road::TooLarge);  // the lines read so far are more than the engine takes
        return;
    }
    std::string& text = outcome_.engineText;
    text.clear();
    if (sawSpace_) text += ' ';
    outcome_.numbers.ForEach([&](double value) {
        AppendShortestReadBack(value, text);
        text += '\n';
    });
    if (!CheckNumbers()) return;
    outcome_.numbers.Clear();
    outcome_.readPrefixBytes = lineBytes_;
    outcome_.rebuiltPrefixBytes = text.size();
    engineBytes_ = lineBytes_;
    pending_.erase(0, restStart);
    state_ = State::Engine;
    ConsumeEngineText(atEnd);
}

void InputReader::ConsumeEngineText(bool atEnd) {
    // Every byte held counts against the limit: the text taken so far, and what is held back
    // (at most three bytes) as the one byte it becomes at least (a CR, a CR LF, a line
    // separator: one LF), so that input is refused as soon as no byte to come can make it
    // fit, and never before.
    const auto overLimit = [&] {
        // One line break at the very end would not count, hence the one byte more.
        const std::size_t held = engineBytes_ + (pending_.empty() ? 0 : 1);
        return held > settings_.lengthLimit + 1;
    };
    const std::size_t cut = atEnd ? pending_.size() : WholeCharactersEnd(pending_);
    if (cut > 0) {
        std::string piece = pending_.substr(0, cut);
        pending_.erase(0, cut);
        text::ToLfLinesInPlace(piece, text::PieceAt::AfterStart);
        engineBytes_ += piece.size();
        // Over the limit: refused before the piece is even kept.
        if (overLimit()) {
            Settle(Road::TooLarge);
            return;
        }
        std::string& text = outcome_.engineText;
        // Grow through the halves of what the limit lets in (a string asked to reserve less
        // than twice its room takes twice anyway, past the limit, hence a new string where
        // the steps are off). Every step doubles, and the last one copies half the limit into
        // the whole: the memory held never passes the limit, also while it is copied.
        const std::size_t needed = text.size() + piece.size();
        if (needed > text.capacity()) {
            std::size_t wanted = settings_.lengthLimit + 2;
            while (wanted / 2 >= needed) wanted /= 2;
            if (wanted >= text.capacity() * 2) {
                text.reserve(wanted);
            } else {
                std::string grown;
                grown.reserve(wanted);
                grown += text;
                text.swap(grown);
            }
        }
        text += piece;
    }
    if (overLimit()) Settle(Road::TooLarge);
}

void InputReader::Settle(Road road) {
    outcome_.road = road;
    state_ = State::Settled;
    pending_ = std::string();
    outcome_.numbers.Clear();
    if (road != Road::Engine) outcome_.engineText = std::string();
}

namespace {

// Closes a file descriptor it opened; standard input stays open.
class InputFile {
public:
    explicit InputFile(const std::string& name)
        : fd_(name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC)),
          owned_(name != "-") {}
    ~InputFile() {
        if (owned_ && fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

}  // namespace

bool FeedInputs(const std::vector<std::string>& files, InputReader& reader, std::string& error) {
    return FeedInputs(
        files, [&reader](std::string_view bytes) { return reader.Feed(bytes); }, error);
}

bool FeedInputs(const std::vector<std::string>& files,
                const std::function<bool(std::string_view)>& feed, std::string& error) {
    static const std::vector<std::string> kStandardInput = {"-"};
    const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kReadChunk);
    for (const std::string& name : files.empty() ? kStandardInput : files) {
        const InputFile file(name);
        if (file.fd() < 0) {
            error = InputDisplayName(name) + ": " + std::strerror(errno);
            return false;
        }
        // The buffer is filled before it is fed (a pipe gives some KiB a read), so that the
        // reader gets blocks large enough to share among its threads.
        std::size_t filled = 0;
        for (;;) {
            const ssize_t n = ::read(file.fd(), buffer.get() + filled, kReadChunk - filled);
            const int readError = errno;  // feeding what was read may change errno
            if (n > 0) filled += static_cast<std::size_t>(n);
            if (n < 0 && readError == EINTR) continue;
            if (filled > 0 && (n <= 0 || filled == kReadChunk)) {
                if (!feed(std::string_view(buffer.get(), filled))) return true;
                filled = 0;
            }
            if (n > 0) continue;
            if (n == 0) break;
            error = Fill(Tr("read error on %s: %s"),
                         {InputDisplayName(name), std::strerror(readError)});
            return false;
        }
    }
    return true;
}

}  // namespace quorvel::cli

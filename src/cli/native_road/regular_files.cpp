#include "cli/native_road/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/language.h"
#include "cli/native_road/part_scanner.h"
#include "cli/native_road/plain_lines.h"
#include "cli/native_road/worker_pool.h"
#include "core/text/outside_text.h"

namespace quorvel::cli {

bool BytesInput::ReadAt(std::uint64_t offset, char* out, std::size_t n, std::string&) const {
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

namespace {

class RegularFiles : public RereadableInput {
public:
    struct Part {
        std::string name;
        int fd;
        bool owned;
        std::uint64_t start;  // where the file is read from (standard input: where it stands)
        std::uint64_t size;   // from there
        std::uint64_t at;     // where it begins in the joined input
    };

    ~RegularFiles() override {
        for (const Part& part : parts_)
            if (part.owned) ::close(part.fd);
    }

    // Takes `fd` (closing it later when `owned`); false when it is no regular file.
    bool Add(std::string name, int fd, bool owned) {
        struct stat status {};
        const off_t start = owned ? 0 : ::lseek(fd, 0, SEEK_CUR);
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && start >= 0;
        if (!regular) {
            if (owned) ::close(fd);
            return false;
        }
        const std::uint64_t size =
            status.st_size > start ? static_cast<std::uint64_t>(status.st_size - start) : 0;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        parts_.push_back(
            {std::move(name), fd, owned, static_cast<std::uint64_t>(start), size, size_});
        size_ += size;
        return true;
    }

    std::uint64_t size() const override { return size_; }

    bool ReadAt(std::uint64_t offset, char* out, std::size_t n, std::string& error) const override {
        auto part = std::upper_bound(parts_.begin(), parts_.end(), offset,
                                     [](std::uint64_t o, const Part& p) { return o < p.at; });
        --part;
        while (n > 0) {
            while (offset >= part->at + part->size) ++part;
            const std::uint64_t inside = offset - part->at;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, part->size - inside));
            const ssize_t got =
                ::pread(part->fd, out, want, static_cast<off_t>(part->start + inside));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error = Fill(Tr("read error on %s: %s"),
                             {InputDisplayName(part->name),
                              got < 0 ? std::strerror(errno)
                                      : Tr("the file became shorter while it was read")});
                return false;
            }
            out += got;
            offset += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    std::vector<Part> parts_;
    std::uint64_t size_ = 0;
};

// One pass over the input from `start`: every number, in input order, to consume(xs, n).
// `buffer` holds kLongestPlainLine + window bytes: a line that runs past the window is carried
// to the front of the next one.
template <class Consume>
PassStatus RunPass(const RereadableInput& input, std::uint64_t start, PartScanner& scanner,
                   char* buffer, std::size_t window, Consume&& consume, std::size_t& count,
                   std::string& error) {
    std::uint64_t offset = start;
    std::size_t carry = 0;
    count = 0;
    for (;;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(window, input.size() - offset));
        if (!input.ReadAt(offset, buffer + carry, want, error)) return PassStatus::Failed;
        offset += want;
        const bool atEnd = offset == input.size();
        const std::size_t n = carry + want;
        const PlainScan scan = scanner.Scan(std::string_view(buffer, n), atEnd, consume);
        count += scan.lines;
        if (scan.stop == ScanStop::NotPlain) return PassStatus::NotPlain;
        if (atEnd) return scan.stop == ScanStop::End ? PassStatus::Done : PassStatus::NotPlain;
        carry = n - scan.consumed;
        if (carry > kLongestPlainLine) return PassStatus::NotPlain;
        std::memmove(buffer, buffer + scan.consumed, carry);
    }
}

}  // namespace

std::unique_ptr<RereadableInput> OpenRegularFiles(const std::vector<std::string>& files) {
    static const std::vector<std::string> kStandardInput = {"-"};
    const std::vector<std::string>& names = files.empty() ? kStandardInput : files;
    if (std::count(names.begin(), names.end(), "-") > 1) return nullptr;
    auto input = std::make_unique<RegularFiles>();
    for (const std::string& name : names) {
        const bool standard = name == "-";
        // Only a regular file is opened here: opening a named pipe would let its writer start
        // writing into a pipe that is closed again at once, and the bytes would be lost.
        struct stat status {};
        if (!standard && (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)))
            return nullptr;
        const int fd = standard ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !input->Add(name, fd, !standard)) return nullptr;
    }
    return input;
}

TwoPassResult ComputeTwoPasses(const RereadableInput& input, const TwoPassSettings& settings) {
    TwoPassResult result;
    std::string error;
    // A byte-order mark at the very start is no part of the text.
    std::uint64_t start = 0;
    const std::size_t mark = text::kUtf8ByteOrderMark.size();
    if (input.size() >= mark) {
        char head[8];
        if (!input.ReadAt(0, head, mark, result.error)) return result;
        if (std::string_view(head, mark) == text::kUtf8ByteOrderMark) start = mark;
    }
    WorkerPool pool(settings.threads);
    PartScanner scanner(pool);
    const std::size_t window = WindowBytes(settings, pool.size());
    // Left uninitialised: only the bytes read are ever looked at, and pages never written are
    // never taken.
    const std::unique_ptr<char[]> buffer(new char[kLongestPlainLine + window]);
    return AddUpInTwoPasses(
        [&](const NumberSink& sink, std::size_t& count, std::string& error) {
            return RunPass(input, start, scanner, buffer.get(), window, sink, count, error);
        },
        settings.keptNumbers);
}

}  // namespace quorvel::cli

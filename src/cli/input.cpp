#include "cli/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace quorvel::cli {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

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

// Reads everything from `fd` onto the end of `bytes`. A regular file's size is known, so its
// bytes go into memory allocated once; a pipe grows the buffer as it comes.
bool ReadAll(int fd, std::string& bytes) {
    struct stat status {};
    std::optional<std::size_t> remaining;  // known for a regular file
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position >= 0)
            remaining = static_cast<std::size_t>(std::max<off_t>(status.st_size - position, 0));
    }
    std::size_t used = bytes.size();
    for (;;) {
        // Room for the rest of a regular file and one byte more, to see its end without
        // growing; otherwise a chunk more than the bytes so far, so the buffer doubles.
        const std::size_t room = remaining ? *remaining + 1 : std::max(kReadChunk, used);
        if (bytes.size() - used < room) bytes.resize(used + room);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n > 0) {
            used += static_cast<std::size_t>(n);
            // A file that grew while being read is read on, a chunk at a time.
            if (remaining) remaining = *remaining > std::size_t(n) ? *remaining - n : 0;
            if (remaining && *remaining == 0 && bytes.size() - used == 0) remaining.reset();
            continue;
        }
        bytes.resize(used);
        if (n == 0) return true;
        if (errno != EINTR) return false;
    }
}

std::string DisplayName(const std::string& name) {
    return name == "-" ? std::string("standard input") : name;
}

}  // namespace

bool ReadInputs(const std::vector<std::string>& files, std::string& bytes, std::string& error) {
    static const std::vector<std::string> kStandardInput = {"-"};
    for (const std::string& name : files.empty() ? kStandardInput : files) {
        const InputFile file(name);
        if (file.fd() < 0) {
            error = DisplayName(name) + ": " + std::strerror(errno);
            return false;
        }
        if (!ReadAll(file.fd(), bytes)) {
            error = "read error on " + DisplayName(name) + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace quorvel::cli

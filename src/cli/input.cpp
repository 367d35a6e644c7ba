#include "cli/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    // Room for the rest of a regular file and one byte more, so that its end is seen without
    // growing; a pipe, or a file that grew while being read, doubles the buffer when full.
    std::size_t room = kReadChunk;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position >= 0)
            room = static_cast<std::size_t>(std::max<off_t>(status.st_size - position, 0)) + 1;
    }
    std::size_t used = bytes.size();
    bytes.resize(used + room);
    for (;;) {
        if (used == bytes.size()) bytes.resize(used + std::max(kReadChunk, used));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n > 0) {
            used += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        bytes.resize(used);
        return n == 0;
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

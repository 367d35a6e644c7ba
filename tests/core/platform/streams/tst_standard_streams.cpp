// The standard descriptors at start-up: each closed one becomes /dev/null, opened so that a
// use of it still fails as a closed one's would; an open one is left as it is.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform/streams/standard_streams.h"
#include "tables.h"

namespace {

// What descriptor `fd` is: "closed", "/dev/null read-only", "/dev/null write-only", or the
// "other" with its direction; of /dev/null, also whether the use its stream stands for fails.
std::string Describe(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1) return "closed";
    char target[4096];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    std::string text = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
    if (text != "/dev/null") text = "other";
    switch (flags & O_ACCMODE) {
        case O_RDONLY: text += " read-only"; break;
        case O_WRONLY: text += " write-only"; break;
        default: text += " read-write"; break;
    }
    if (text != "/dev/null read-only" && text != "/dev/null write-only") return text;
    char byte = '1';
    const ssize_t used = fd == STDIN_FILENO ? ::read(fd, &byte, 1) : ::write(fd, &byte, 1);
    if (used < 0 && errno == EBADF) text += ", use fails";
    return text;
}

// Runs OpenClosedStandardDescriptors in a child that has closed `closed` first, and returns
// what its descriptors 0, 1 and 2 are then, one line each, or what went wrong.
std::string RunWithClosed(const std::vector<int>& closed) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    // Far above the standard ones, so that closing them leaves the report's end alone.
    const int reportEnd = ::fcntl(report[1], F_DUPFD_CLOEXEC, 20);
    ::close(report[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        // The open ones are a pipe, so that none of them is /dev/null to begin with.
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0 || ::dup2(pipeEnds[0], 0) < 0 || ::dup2(pipeEnds[1], 1) < 0 ||
            ::dup2(pipeEnds[1], 2) < 0)
            ::_exit(1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        for (int fd : closed) ::close(fd);
        std::string lines = quorvel::streams::OpenClosedStandardDescriptors() ? "" : "refused\n";
        for (int fd = 0; fd <= 2; ++fd) lines += std::to_string(fd) + ": " + Describe(fd) + "\n";
        const ssize_t written = ::write(reportEnd, lines.data(), lines.size());
        ::_exit(written == static_cast<ssize_t>(lines.size()) ? 0 : 1);
    }
    ::close(reportEnd);
    std::string lines;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return lines;
}

}  // namespace

struct OpensClosedDescriptorsRow {
    std::string row;
    std::vector<int> closed;
    std::string descriptors;  // 0, 1 and 2 after the call
};

std::vector<OpensClosedDescriptorsRow> OpensClosedDescriptorsRows() {
    const std::string nullIn = "0: /dev/null write-only, use fails\n";
    const std::string nullOut = "1: /dev/null read-only, use fails\n";
    const std::string nullErr = "2: /dev/null read-only, use fails\n";
    const std::string pipeIn = "0: other read-only\n";
    const std::string pipeOut = "1: other write-only\n";
    const std::string pipeErr = "2: other write-only\n";
    // clang-format off
    return {
        {"none closed", {}, pipeIn + pipeOut + pipeErr},
        {"standard input closed", {0}, nullIn + pipeOut + pipeErr},
        {"standard output closed", {1}, pipeIn + nullOut + pipeErr},
        {"standard error closed", {2}, pipeIn + pipeOut + nullErr},
        {"input and error closed", {0, 2}, nullIn + pipeOut + nullErr},
        {"all three closed", {0, 1, 2}, nullIn + nullOut + nullErr},
    };
    // clang-format on
}

class OpensClosedDescriptorsTest : public ::testing::TestWithParam<OpensClosedDescriptorsRow> {};

TEST_P(OpensClosedDescriptorsTest, opensClosedDescriptors) {
    const std::vector<int>& closed = GetParam().closed;
    const std::string& descriptors = GetParam().descriptors;
    ASSERT_EQ(RunWithClosed(closed), descriptors);
}

INSTANTIATE_TEST_SUITE_P(StandardStreamsTest, OpensClosedDescriptorsTest,
                         ::testing::ValuesIn(OpensClosedDescriptorsRows()),
                         quorvel::testing::RowName());

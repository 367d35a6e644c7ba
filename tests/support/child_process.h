// Runs a program as a test runs one: given bytes on its standard input (or a file), its
// standard output and error read whole, its exit status. No shell is involved: the first
// argument is the program, looked up on PATH as a shell would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace quorvel::testing {

struct ChildRun {
    int exitCode = -1;  // -1: it did not finish in time (and was killed); -2: ended by a signal
    std::string out;
    std::string err;
};

struct ChildOptions {
    std::string input;                     // written to its standard input, which is then closed
    std::string inputFile;                 // instead: standard input is this file
    std::string outputFile;                // instead of a pipe: standard output goes to this file
    std::vector<std::string> environment;  // NAME=value pairs set for the child alone
    int timeoutMs = 60000;
};

// The path of the running test itself, to start it again as a child.
inline std::string OwnExecutable() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

inline ChildRun RunChild(const std::vector<std::string>& arguments,
                         const ChildOptions& options = {}) {
    ChildRun run;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        int input = in[0];
        if (!options.inputFile.empty()) input = open(options.inputFile.c_str(), O_RDONLY);
        int output = out[1];
        if (!options.outputFile.empty()) output = open(options.outputFile.c_str(), O_WRONLY);
        if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
            dup2(err[1], 2) < 0)
            _exit(127);
        for (const std::string& variable : options.environment)
            putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);  // a child that exits without reading all of its input
    std::size_t written = 0;
    if (options.input.empty()) close(in[1]);
    bool inputOpen = !options.input.empty();
    bool outOpen = true, errOpen = true;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    while (outOpen || errOpen) {
        std::vector<pollfd> fds;
        if (inputOpen) fds.push_back({in[1], POLLOUT, 0});
        if (outOpen) fds.push_back({out[0], POLLIN, 0});
        if (errOpen) fds.push_back({err[0], POLLIN, 0});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || poll(fds.data(), fds.size(), static_cast<int>(left)) < 0) break;
        for (const pollfd& fd : fds) {
            if (fd.revents == 0) continue;
            if (fd.fd == in[1]) {
                const ssize_t n =
                    write(in[1], options.input.data() + written,
                          std::min<std::size_t>(options.input.size() - written, 65536));
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 || written == options.input.size()) {
                    close(in[1]);
                    inputOpen = false;
                }
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            std::string& into = fd.fd == out[0] ? run.out : run.err;
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
            } else {
                (fd.fd == out[0] ? outOpen : errOpen) = false;
            }
        }
    }
    if (inputOpen) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (outOpen || errOpen) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.exitCode = -1;
        return run;
    }
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return run;
}

}  // namespace quorvel::testing

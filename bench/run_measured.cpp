// Runs one program with a file on its standard input and its standard output into another
// file, and prints its wall time in milliseconds, its peak resident memory in KiB, its exit
// status and the processor time it used (user and system, all its threads) in milliseconds:
// "<ms> <KiB> <status> <cpu ms>". /usr/bin/time counts in hundredths of a second, too coarse
// for runs of a few hundred milliseconds. The processor time varies less than the wall time
// on a machine that others share, though the engine's compiler and collector threads add to
// it.
//
// Run: build/bench/bench_run_measured INPUT OUTPUT PROGRAM [ARGUMENTS...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Owns the file actions of one spawn.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Usage: bench_run_measured INPUT OUTPUT PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, argv[1], O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 1, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const double start = NowMs();
    pid_t child = 0;
    const int spawnError = posix_spawnp(&child, argv[3], actions.get(), nullptr, argv + 3, environ);
    if (spawnError != 0) {
        std::fprintf(stderr, "bench_run_measured: cannot run %s: %s\n", argv[3],
                     std::strerror(spawnError));
        return 1;
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("bench_run_measured: wait4");
            return 1;
        }
    }
    const double elapsed = NowMs() - start;

    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    std::printf("%.1f %ld %d %.1f\n", elapsed, usage.ru_maxrss, exitStatus,
                ms(usage.ru_utime) + ms(usage.ru_stime));
    return 0;
}

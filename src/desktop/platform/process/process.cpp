// StartProgram with fork and exec. The command line is split like shell words by
// QProcess::splitCommand and the program is executed directly, never through a shell. A
// detached start forks twice, so the started program is not our child and leaves no zombie;
// a failed exec is reported back through a pipe that closes when the exec succeeds.
//
// The started program inherits no handle: standard input, output and error are the null
// device, and every other descriptor of ours (the script engine's, Qt's, whatever the
// calculator itself inherited) is closed when it is executed. Qt's own start cannot promise
// that in Qt 6.4, whose detached start runs no code of ours in the child.
//
// Linux has no start-up hint for the state of another program's first window, so the show
// mode is not passed on.
#include "desktop/platform/process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <string>
#include <vector>

#include "core/platform/codepage/codepage.h"

namespace quorvel::process {

namespace {

// What "osk" stands for when no program of that name is installed: the on-screen
// keyboards of the Linux desktops, most common first.
const char* const kKeyboardStandIns[] = {"onboard", "matchbox-keyboard", "xvkbd"};

// The flag of close_range(2) that marks the descriptors close-on-exec instead of closing them.
constexpr unsigned int kCloseRangeCloexec = 1U << 2;

QStringList Candidates(const QString& program) {
    if (program == QLatin1String("osk") && QStandardPaths::findExecutable(program).isEmpty()) {
        QStringList standIns;
        for (const char* name : kKeyboardStandIns) standIns.append(QString::fromLatin1(name));
        return standIns;
    }
    return {program};
}

// Owns one descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Everything the child needs, made before the fork: the calculator has threads of its own
// (the script engine's, Qt's), so after a fork the child may only make calls that are safe
// in a signal handler, which allocate nothing and take no lock.
struct Launch {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int nullDevice = -1;  // opened close-on-exec, above 2
    int highestDescriptor = 0;
};

// In the child: the null device as standard input, output and error; every other descriptor
// closed when the program is executed; the signal mask of a fresh process.
[[noreturn]] void Execute(const Launch& launch, int reportFd) {
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        if (::dup2(launch.nullDevice, standard) < 0) ::_exit(127);
    }
    if (::syscall(SYS_close_range, 3U, ~0U, kCloseRangeCloexec) != 0) {
        // A kernel before 5.11: one descriptor at a time, up to the process's limit.
        for (int fd = 3; fd <= launch.highestDescriptor; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(launch.path.c_str(), launch.argv.data(), environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// Waits for `pid` to end and returns its wait status.
int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether the exec succeeded: the report pipe closes with nothing written, at the exec or when
// every process that held it has ended.
bool Executed(int reportFd) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(reportFd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

bool Start(const QString& program, const QStringList& arguments, WaitMode wait) {
    Launch launch;
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return false;
    launch.path = QFile::encodeName(path).toStdString();
    launch.arguments.push_back(QFile::encodeName(program).toStdString());
    for (const QString& argument : arguments)
        launch.arguments.push_back(QFile::encodeName(argument).toStdString());
    for (std::string& argument : launch.arguments) launch.argv.push_back(argument.data());
    launch.argv.push_back(nullptr);

    const Descriptor opened(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (opened.get() < 0) return false;
    // Above 2, so that putting it in place of standard input, output and error moves it.
    const Descriptor nullDevice(::fcntl(opened.get(), F_DUPFD_CLOEXEC, 3));
    if (nullDevice.get() < 0) return false;
    launch.nullDevice = nullDevice.get();
    rlimit limit{};
    launch.highestDescriptor = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
                                       limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 65536
                                   ? static_cast<int>(limit.rlim_cur)
                                   : 65536;

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const Descriptor reportRead(ends[0]);
    Descriptor reportWrite(ends[1]);

    switch (wait) {
        case WaitMode::DoNotWait: {
            const pid_t child = ::fork();
            if (child == 0) {
                // A session of its own, then the program in a grandchild that init inherits.
                ::setsid();
                const pid_t grandchild = ::fork();
                if (grandchild == 0) Execute(launch, reportWrite.get());
                ::_exit(grandchild < 0 ? 1 : 0);
            }
            reportWrite.Close();
            if (child < 0) return false;
            const int status = Reap(child);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
            return Executed(reportRead.get());
        }
        case WaitMode::WaitForExit: {
            const pid_t child = ::fork();
            if (child == 0) Execute(launch, reportWrite.get());
            reportWrite.Close();
            if (child < 0) return false;
            const bool executed = Executed(reportRead.get());
            Reap(child);
            return executed;
        }
    }
    Q_UNREACHABLE();
}

}  // namespace

bool StartProgram(const std::string& commandLine, WaitMode wait, ShowMode show) {
    static_cast<void>(show);
    QStringList arguments =
        QProcess::splitCommand(QString::fromStdString(codepage::Utf8FromGbk(commandLine)));
    if (arguments.isEmpty()) return false;
    const QString program = arguments.takeFirst();
    for (const QString& candidate : Candidates(program)) {
        if (Start(candidate, arguments, wait)) return true;
    }
    return false;
}

}  // namespace quorvel::process

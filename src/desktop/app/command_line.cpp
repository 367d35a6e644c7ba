#include "desktop/app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/streams/standard_streams.h"
#include "core/text/quote.h"
#include "desktop/app/display_start.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kUsage = "Usage: quorvel [--help] [--version] [Qt options]\n";

constexpr std::string_view kHelp =
    "Usage: quorvel [--help] [--version] [Qt options]\n"
    "\n"
    "Opens the coefficient-of-variation calculator: type or paste numbers into the\n"
    "box on the left, one per line, and press 计 算 for their count, mean, sample\n"
    "standard deviation and coefficient of variation. quorvel-cv computes the same\n"
    "in a terminal, and its help and manual page tell how the numbers are read.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "Long options may be abbreviated (--ver), and -- ends the options. Qt's standard\n"
    "options, such as -style NAME or -platform NAME, are passed to Qt.\n"
    "\n"
    "Exit status: 0 when the window is closed; 1 when no display can be opened or\n"
    "it is lost, the calculation script cannot be loaded, memory runs out, or this\n"
    "text cannot be written; 2 for a wrong argument.\n";

// The GNU form: name, package and version, then copyright and licence. The program as
// built links QScintilla, whose GPL 3 covers it as a whole.
constexpr std::string_view kVersion =
    "quorvel (Quorvel) " QUORVEL_VERSION
    "\n"
    "Copyright (C) 2026 The Quorvel developers\n"
    "License GPLv3: GNU GPL version 3 <https://gnu.org/licenses/gpl.html>, as it links\n"
    "QScintilla; Quorvel's own source is under the MIT licence.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Qt's own options, as QGuiApplication, QApplication and the X11 platform read them, with
// one dash or two. Rejecting them would break -style and the desktop session's -session.
constexpr std::string_view kQtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "name",
    "title",
    "icon",
    "style",
    "stylesheet",
};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
// Options that Qt also takes as -option=value.
constexpr std::string_view kQtOptionsWithInlineValue[] = {"style", "stylesheet", "qmljsdebugger"};

template <std::size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view x) {
    return std::find(std::begin(list), std::end(list), x) != std::end(list);
}

enum class Request { Start, Help, Version, WrongArgument };

struct CommandLine {
    Request request = Request::Start;
    std::string problem;         // for WrongArgument
    bool platformGiven = false;  // -platform chooses the window system, display or not
};

// Takes Qt's options (and the value after one that needs it) out of the arguments, as Qt
// reads them: whole names, with one dash or two; "--" ends them. The rest, in order, is
// left for getopt_long. Returns false, with `line` saying why, for a Qt option without its
// value.
bool SetQtOptionsAside(int argc, const char* const* argv, std::vector<std::string>& rest,
                       CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            for (; i < argc; ++i) rest.emplace_back(argv[i]);
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            rest.emplace_back(argument);
            continue;
        }
        std::string_view option = argument.substr(argument.compare(0, 2, "--") == 0 ? 2 : 1);
        const std::size_t equals = option.find('=');
        if (equals != std::string_view::npos &&
            Contains(kQtOptionsWithInlineValue, option.substr(0, equals))) {
            continue;
        }
        if (Contains(kQtFlags, option)) continue;
        if (Contains(kQtOptionsWithValue, option)) {
            if (i + 1 >= argc) {
                line.request = Request::WrongArgument;
                line.problem = "option " + text::QuoteLine(argument) + " needs a value";
                return false;
            }
            if (option == "platform") line.platformGiven = true;
            ++i;
            continue;
        }
        rest.emplace_back(argument);
    }
    return true;
}

// The program's own options are read by glibc's getopt_long, as quorvel-cv's are: long ones
// may be abbreviated (--ver), "--" ends the options, and options and Qt's mix freely.
CommandLine Parse(int argc, const char* const* argv) {
    CommandLine line;
    std::vector<std::string> rest{"quorvel"};
    if (!SetQtOptionsAside(argc, argv, rest, line)) return line;

    enum LongOnly { kVersion = 256 };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::vector<char*> arguments;
    for (std::string& argument : rest) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const int count = static_cast<int>(rest.size());

    bool help = false;
    bool version = false;
    optind = 0;  // a fresh start, also when called again
    opterr = 0;  // the message is the program's own, with the argument quoted
    for (;;) {
        const int found = getopt_long(count, arguments.data(), "h", kOptions, nullptr);
        if (found == -1) break;
        if (found == 'h') {
            help = true;
        } else if (found == kVersion) {
            version = true;
        } else {
            // An unknown or ambiguous long option leaves optopt 0, a long option given a
            // value names itself there; either way glibc has stepped past the argument. A
            // wrong short option, perhaps inside a cluster (-hx), is optopt itself.
            line.request = Request::WrongArgument;
            const std::string_view last = arguments[optind - 1];
            if (optopt == 0) {
                line.problem = "unknown option " + text::QuoteLine(last);
            } else if (optopt == kVersion || (optopt == 'h' && last.substr(0, 2) == "--")) {
                line.problem =
                    "option " + text::QuoteLine(last.substr(0, last.find('='))) + " takes no value";
            } else {
                line.problem = "unknown option " + text::QuoteLine(std::string("-") + char(optopt));
            }
            return line;
        }
    }
    if (optind < count) {
        line.request = Request::WrongArgument;
        line.problem = "unexpected argument " + text::QuoteLine(arguments[optind]);
        return line;
    }
    if (help) {
        line.request = Request::Help;
    } else if (version) {
        line.request = Request::Version;
    }
    return line;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// Help or the version on standard output: 0 once it got out, 1 with a line on standard error
// when it did not (a full disk, a closed standard output).
int WriteOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (const std::optional<int> error = streams::CloseStandardOutput()) {
        Write(stderr, std::string("quorvel: write error: ") + std::strerror(*error) + "\n");
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, const char* const* argv) {
    const CommandLine line = Parse(argc, argv);
    switch (line.request) {
        case Request::Help: return WriteOutput(kHelp);
        case Request::Version: return WriteOutput(kVersion);
        case Request::WrongArgument:
            Write(stderr, "quorvel: " + line.problem + "\n");
            Write(stderr, kUsage);
            return 2;
        case Request::Start: break;
    }
    // Without a platform named by QT_QPA_PLATFORM or -platform, Qt would try X11 or Wayland
    // and abort when neither has a display to talk to.
    if (!line.platformGiven && !IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") &&
        !IsSet("WAYLAND_DISPLAY")) {
        ReportNoDisplay("set DISPLAY or WAYLAND_DISPLAY, or run from a desktop session");
        return 1;
    }
    return std::nullopt;
}

}  // namespace quorvel::app

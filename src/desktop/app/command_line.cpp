#include "desktop/app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "core/platform/streams/standard_streams.h"
#include "core/text/quote.h"
#include "desktop/app/display_start.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kUsage = "Usage: quorvel [--help] [--version] [Qt options]\n";

constexpr std::string_view kHelp =
    "Usage: quorvel [--help] [--version] [Qt options]\n"
    "\n"
    "Opens the coefficient-of-variation calculator: type or paste numbers into the box on\n"
    "the left, one per line, and press 计 算 for their count, mean, sample standard\n"
    "deviation and coefficient of variation. quorvel-cv computes the same in a terminal.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "Qt's standard options, such as -style NAME or -platform NAME, are passed to Qt.\n"
    "\n"
    "Exit status: 0 when the window is closed; 1 when no display can be opened or it is\n"
    "lost, the calculation script cannot be loaded, memory runs out, or this text cannot\n"
    "be written; 2 for a wrong argument.\n";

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

CommandLine Parse(int argc, const char* const* argv) {
    CommandLine line;
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        if (argument == "--version") {
            version = true;
            continue;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            line.request = Request::WrongArgument;
            line.problem = "unexpected argument " + text::QuoteLine(argument);
            return line;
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
                return line;
            }
            if (option == "platform") line.platformGiven = true;
            ++i;
            continue;
        }
        line.request = Request::WrongArgument;
        line.problem = "unknown option " + text::QuoteLine(argument);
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
    if (const std::optional<std::string> error = streams::CloseStandardOutput()) {
        Write(stderr, "quorvel: " + *error + "\n");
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

#include "cli/options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

constexpr std::string_view kHelp =
    "Usage: quorvel-cv [OPTION]... [FILE]...\n"
    "Print the count, mean, sample standard deviation and coefficient of variation\n"
    "(sd / mean) of the numbers in the FILEs, one number per line, separated by tabs\n"
    "on one line.\n"
    "\n"
    "The FILEs are read in order as one input. With no FILE, or when FILE is -, read\n"
    "standard input. A line break is LF, CR LF or CR; one line break after the last line\n"
    "ends that line. Every other line counts as a value: a line is read as far as it is a\n"
    "number, and a line with no number in front (an empty line too) makes the\n"
    "statistics NaN. The mean and the standard deviation are rounded to four decimals.\n"
    "\n"
    "Options:\n"
    "  --strict        refuse the input if any line is not one decimal number, and name\n"
    "                  the first such line\n"
    "  --timeout MS    stop the calculation after MS milliseconds (default: no limit)\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the four fields were printed (they may be NaN or Infinity)\n"
    "  1  the input was empty, too large or refused by --strict, a file could not be\n"
    "     read, the output could not be written, the time limit was reached, or the\n"
    "     calculation failed; the reason is written to standard error\n"
    "  2  the command line was not understood\n"
    "\n"
    "Example:\n"
    "  $ printf '3\\n4\\n5\\n' | quorvel-cv\n"
    "  3\t4\t1\t0.25\n";

// A time limit in milliseconds: a whole number from 1 to the largest the engine takes.
std::optional<std::int32_t> ParseTimeout(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || value < 1 || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--strict") {
            options.strict = true;
        } else if (argument == "--timeout" || argument.rfind("--timeout=", 0) == 0) {
            std::string value;
            if (argument == "--timeout") {
                if (i + 1 == argc) {
                    parsed.error = "option '--timeout' needs a number of milliseconds";
                    return parsed;
                }
                value = argv[++i];
            } else {
                value = argument.substr(std::string_view("--timeout=").size());
            }
            options.timeoutMs = ParseTimeout(value);
            if (!options.timeoutMs) {
                parsed.error = "invalid time limit " + text::QuoteLine(value) +
                               ": give whole milliseconds from 1 to 2147483647";
                return parsed;
            }
        } else {
            parsed.error = "unknown option " + text::QuoteLine(argument);
            return parsed;
        }
    }
    return parsed;
}

std::string_view HelpText() { return kHelp; }

}  // namespace quorvel::cli

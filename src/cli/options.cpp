#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/language.h"
#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

// Translated as it is printed.
constexpr const char* kHelp = TrLater(
    "Usage: quorvel-cv [OPTION]... [FILE]...\n"
    "Print the count, mean, sample standard deviation and coefficient of variation\n"
    "(sd / mean) of the numbers in the FILEs, one number per line, separated by\n"
    "tabs on one line.\n"
    "\n"
    "The FILEs are read in order as one input. With no FILE, or when FILE is -,\n"
    "read standard input. A line break is LF, CR LF or CR; one line break after the\n"
    "last line ends that line. Every other line counts as a value, read as the\n"
    "calculator window reads it:\n"
    "  - the first space of the whole input is removed, and no other one:\n"
    "      printf '1 2\\n1 2\\n' | quorvel-cv      reads 12 and 1\n"
    "  - a value is read as far as it is a number; a line with no number in front\n"
    "    (an empty line too) makes the statistics NaN:\n"
    "      printf '4abc\\n6\\n' | quorvel-cv       reads 4 and 6\n"
    "  - a comma splits values:\n"
    "      printf '3,4\\n5\\n' | quorvel-cv        reads 3, 4 and 5\n"
    "  - the mean is rounded to four decimals before the deviations from it are\n"
    "    taken; the standard deviation is rounded to four decimals at the end:\n"
    "      printf '1.00004\\n1.00006\\n' | quorvel-cv\n"
    "    gives the mean 1, the standard deviation 0.0001 and the coefficient of\n"
    "    variation 0.0000721..., where the exact ones are 1.00005, 0.0000141...\n"
    "    and 0.0000141...\n"
    "With --strict, input in which any line is not one decimal number is refused.\n"
    "\n"
    "Input in which every line is one decimal number is computed natively, at the\n"
    "speed of the disk and with no limit on its size; any other input goes through\n"
    "the script engine, as in the window, which takes up to 2147483647 bytes. Both\n"
    "roads give the same fields.\n"
    "\n"
    "Options:\n"
    "  --strict        refuse the input if any line is not one decimal number, and\n"
    "                  name the first such line\n"
    "  --timeout MS    stop the engine's calculation after MS milliseconds\n"
    "                  (default: no limit; the native road needs none)\n"
    "  --engine        compute plain numbers through the script engine too\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the four fields were printed (they may be NaN or Infinity)\n"
    "  1  the input was empty, too large or refused by --strict, a file could not\n"
    "     be read, the output could not be written, the time limit was reached, or\n"
    "     the calculation failed; the reason is written to standard error\n"
    "  2  the command line was not understood\n"
    "\n"
    "Example:\n"
    "  $ printf '3\\n4\\n5\\n' | quorvel-cv\n"
    "  3\t4\t1\t0.25\n");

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
    enum LongOnly { kVersion = 256, kStrict, kTimeout, kEngine };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {"strict", no_argument, nullptr, kStrict},
        {"timeout", required_argument, nullptr, kTimeout},
        {"engine", no_argument, nullptr, kEngine},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long reorders what it is given, so it gets a copy; and the program's own name,
    // so that its messages begin as every other message of the program does. glibc repeats a
    // wrong option as it was given, so it sees each argument with its control characters
    // escaped; the file names keep their own bytes.
    std::vector<std::string> shown;
    shown.reserve(static_cast<std::size_t>(argc));
    shown.emplace_back("quorvel-cv");
    std::unordered_map<const char*, const char*> original;
    for (int i = 1; i < argc; ++i) {
        shown.push_back(text::EscapeControlCharacters(argv[i]));
        original.emplace(shown.back().data(), argv[i]);
    }
    std::vector<char*> arguments;
    for (std::string& argument : shown) arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    ParsedOptions parsed;
    Options& options = parsed.options;
    optind = 0;  // a fresh start, also when called again
    opterr = 1;
    const int count = static_cast<int>(arguments.size()) - 1;
    for (;;) {
        const int found = getopt_long(count, arguments.data(), "h", kOptions, nullptr);
        if (found == -1) break;
        switch (found) {
            case 'h': options.help = true; break;
            case kVersion: options.version = true; break;
            case kStrict: options.strict = true; break;
            case kEngine: options.engine = true; break;
            case kTimeout:
                options.timeoutMs = ParseTimeout(optarg);
                if (!options.timeoutMs) {
                    parsed.usageError = true;
                    parsed.error =
                        Fill(Tr("invalid time limit %s: give whole milliseconds from 1 to "
                                "2147483647"),
                             {text::QuoteLine(optarg)});
                    return parsed;
                }
                break;
            default:  // glibc has said what was wrong
                parsed.usageError = true;
                return parsed;
        }
    }
    for (int i = optind; i < count; ++i) options.files.emplace_back(original.at(arguments[i]));
    return parsed;
}

std::string_view HelpText() { return Tr(kHelp); }

std::string VersionText() {
    return "quorvel-cv (Quorvel) " QUORVEL_VERSION
           "\n"
           "Copyright (C) 2026 The Quorvel developers\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quorvel::cli

#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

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
    "Input in which every line is one decimal number is computed natively, at the speed\n"
    "of the disk and with no limit on its size; any other input goes through the script\n"
    "engine, as in the window, which takes up to 2147483647 bytes. Both roads give the\n"
    "same fields.\n"
    "\n"
    "Options:\n"
    "  --strict        refuse the input if any line is not one decimal number, and name\n"
    "                  the first such line\n"
    "  --timeout MS    stop the engine's calculation after MS milliseconds (default: no\n"
    "                  limit; the native road needs none)\n"
    "  --engine        compute plain numbers through the script engine too (see above)\n"
    "  --threads N     parse plain numbers on N threads (default: one for every core);\n"
    "                  the fields are the same on any number of threads\n"
    "\n"
    "A column of CSV, TSV or blank-separated data (records end at LF, CR or CR LF):\n"
    "  -f, --field=N   read field N of every record (from 1; default 1), or, with\n"
    "                  --header-in, the field the header names N\n"
    "  -t, --field-separator=SEP  fields are separated by the character SEP (default:\n"
    "                  a tab); with -t , fields may be quoted as in RFC 4180\n"
    "  -W, --whitespace  fields are separated by one or more blanks or tabs\n"
    "  --header-in     the first record is a header, not data\n"
    "  A record without the field is an error that names it.\n"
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
    "Examples:\n"
    "  $ printf '3\\n4\\n5\\n' | quorvel-cv\n"
    "  3\t4\t1\t0.25\n"
    "  $ printf 'name,kg\\na,3\\nb,4\\nc,5\\n' | quorvel-cv -t , --header-in -f kg\n"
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

// A number of threads: a whole number from 1 to kMostThreads.
constexpr unsigned kMostThreads = 1024;
std::optional<unsigned> ParseThreads(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > kMostThreads) return std::nullopt;
    return static_cast<unsigned>(value);
}

// -f: a field number from 1, or any other text as a header's name.
bool ReadFieldChoice(const std::string& text, FieldChoice& choice) {
    if (text.empty()) return false;
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        if (text.size() > 9) return false;
        const unsigned long number = std::strtoul(text.c_str(), nullptr, 10);
        if (number < 1) return false;
        choice.number = number;
        choice.name.clear();
        return true;
    }
    choice.number = 0;
    choice.name = text;
    return true;
}

}  // namespace

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    enum LongOnly { kVersion = 256, kStrict, kTimeout, kEngine, kThreads, kHeaderIn };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {"strict", no_argument, nullptr, kStrict},
        {"timeout", required_argument, nullptr, kTimeout},
        {"engine", no_argument, nullptr, kEngine},
        {"threads", required_argument, nullptr, kThreads},
        {"field", required_argument, nullptr, 'f'},
        {"field-separator", required_argument, nullptr, 't'},
        {"whitespace", no_argument, nullptr, 'W'},
        {"header-in", no_argument, nullptr, kHeaderIn},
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
    bool separatorGiven = false;
    bool whitespaceGiven = false;
    optind = 0;  // a fresh start, also when called again
    opterr = 1;
    const int count = static_cast<int>(arguments.size()) - 1;
    for (;;) {
        const int found = getopt_long(count, arguments.data(), "hf:t:W", kOptions, nullptr);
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
                    parsed.error = "invalid time limit " + text::QuoteLine(optarg) +
                                   ": give whole milliseconds from 1 to 2147483647";
                    return parsed;
                }
                break;
            case kThreads: {
                const std::optional<unsigned> threads = ParseThreads(optarg);
                if (!threads) {
                    parsed.usageError = true;
                    parsed.error = "invalid number of threads " + text::QuoteLine(optarg) +
                                   ": give a whole number from 1 to " +
                                   std::to_string(kMostThreads);
                    return parsed;
                }
                options.threads = *threads;
                break;
            }
            case 'f':
                if (!ReadFieldChoice(original.count(optarg) ? original.at(optarg) : optarg,
                                     options.field)) {
                    parsed.usageError = true;
                    parsed.error = "invalid field " + text::QuoteLine(optarg) +
                                   ": give a number from 1, or a name with --header-in";
                    return parsed;
                }
                options.columns = true;
                break;
            case 't':
                if (std::string_view(optarg).size() != 1) {
                    parsed.usageError = true;
                    parsed.error =
                        "the field separator must be one character, not " + text::QuoteLine(optarg);
                    return parsed;
                }
                options.field.separator = optarg[0];
                separatorGiven = true;
                options.columns = true;
                break;
            case 'W':
                options.field.separator.reset();
                whitespaceGiven = true;
                options.columns = true;
                break;
            case kHeaderIn:
                options.field.header = true;
                options.columns = true;
                break;
            default:  // glibc has said what was wrong
                parsed.usageError = true;
                return parsed;
        }
    }
    if (separatorGiven && whitespaceGiven) {
        parsed.usageError = true;
        parsed.error = "-t and -W cannot be given together";
        return parsed;
    }
    if (!options.field.name.empty() && !options.field.header) {
        parsed.usageError = true;
        parsed.error =
            "a field named " + text::QuoteLine(options.field.name) + " needs --header-in";
        return parsed;
    }
    for (int i = optind; i < count; ++i) options.files.emplace_back(original.at(arguments[i]));
    return parsed;
}

std::string_view HelpText() { return kHelp; }

std::string VersionText() {
    return "quorvel-cv (Quorvel) " QUORVEL_VERSION
           "\n"
           "Copyright (C) 2026 The Quorvel developers\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quorvel::cli

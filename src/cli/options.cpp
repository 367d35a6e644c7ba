#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/language.h"
#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

// getopt_long's short options; the leading ':' makes it tell a missing value apart.
constexpr std::string_view kShortOptions = ":hf:t:W";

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
    "  --threads N     parse plain numbers on N threads (default: one for every\n"
    "                  core); the fields are the same on any number of threads\n"
    "\n"
    "A column of CSV, TSV or blank-separated data (records end at LF, CR or CR LF):\n"
    "  -f, --field=N   read field N of every record (from 1; default 1), or, with\n"
    "                  --header-in, the field the header names N\n"
    "  -t, --field-separator=SEP\n"
    "                  fields are separated by the character SEP (default: a tab);\n"
    "                  with -t , fields may be quoted as in RFC 4180\n"
    "  -W, --whitespace  fields are separated by one or more blanks or tabs\n"
    "      --header-in   the first record is a header, not data\n"
    "  A record without the field is an error that names it.\n"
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
    "Examples:\n"
    "  $ printf '3\\n4\\n5\\n' | quorvel-cv\n"
    "  3\t4\t1\t0.25\n"
    "  $ printf 'name,kg\\na,3\\nb,4\\nc,5\\n' | quorvel-cv -t , --header-in -f kg\n"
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

std::string_view LongName(const option* options, int value) {
    for (; options->name != nullptr; ++options)
        if (options->val == value) return options->name;
    return "?";
}

// The short option getopt_long refused in `argument`, if it stands there: the first byte
// after the dash that is not a known short option, when it is the byte refused (a known one
// that takes a value takes the rest of the argument, so nothing after it is refused). The
// whole character that byte begins, so that the message shows what was typed.
std::optional<std::string_view> RefusedShortOption(std::string_view argument, int byte) {
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return std::nullopt;
    std::size_t at = 1;
    for (; at < argument.size(); ++at) {
        const std::size_t known = kShortOptions.find(argument[at]);
        if (known == std::string_view::npos || argument[at] == ':') break;
        if (known + 1 < kShortOptions.size() && kShortOptions[known + 1] == ':')
            return std::nullopt;
    }
    if (at == argument.size() || static_cast<unsigned char>(argument[at]) != byte)
        return std::nullopt;
    return argument.substr(at, text::CharacterLength(argument.substr(at)));
}

// The option whose value is missing, once getopt_long has returned ':', as it was given:
// `--field` or `-f`.
std::string MissingValueOption(const std::vector<char*>& arguments, int optind, int optopt,
                               const option* options) {
    const char* previous = optind >= 1 && optind - 1 < static_cast<int>(arguments.size())
                               ? arguments[optind - 1]
                               : nullptr;
    if (previous != nullptr && std::string_view(previous).substr(0, 2) == "--")
        return text::QuoteLine("--" + std::string(LongName(options, optopt)));
    return text::QuoteLine(std::string("-") + static_cast<char>(optopt));
}

// What getopt_long refused, once it has returned '?', in glibc's words. `optopt` is 0 for a
// long option it does not know, the option's value for a long option given a value it takes
// none of, and the byte for a short option it does not know. It has stepped past the
// argument of a long option, and past that of a short one when the byte was its last.
std::string RefusalMessage(const std::vector<char*>& arguments, int optind, int optopt,
                           const option* options) {
    const auto argumentAt = [&](int i) -> std::string_view {
        return i >= 0 && i < static_cast<int>(arguments.size()) && arguments[i] ? arguments[i] : "";
    };
    const std::string_view previous = argumentAt(optind - 1);
    if (previous.substr(0, 2) == "--") {
        if (optopt == 0) return Fill(Tr("unrecognized option %s"), {text::QuoteLine(previous)});
        const std::size_t equals = previous.find('=');
        const std::string_view name = LongName(options, optopt);
        if (equals != std::string_view::npos &&
            name.substr(0, equals - 2) == previous.substr(2, equals - 2))
            return Fill(Tr("option %s doesn't allow an argument"),
                        {text::QuoteLine("--" + std::string(name))});
    }
    // glibc keeps the byte as a char: beyond ASCII it is negative.
    const int byte = optopt & 0xFF;
    std::optional<std::string_view> refused = RefusedShortOption(previous, byte);
    if (!refused || refused->data() + refused->size() != previous.end() || refused->size() != 1)
        refused = RefusedShortOption(argumentAt(optind), byte);
    if (!refused) refused = RefusedShortOption(previous, byte);
    return Fill(Tr("invalid option -- %s"),
                {text::QuoteLine(refused.value_or(std::string_view()))});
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
    // getopt_long reorders what it is given, so it gets a copy. It tells nothing itself
    // (opterr = 0): glibc would repeat a wrong argument raw, or one byte of a character, so
    // the messages are written here, in glibc's words, with the argument quoted as every
    // other message quotes it.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> arguments;
    for (std::string& argument : copies) arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    ParsedOptions parsed;
    Options& options = parsed.options;
    const auto refuse = [&parsed](std::string error) {
        parsed.usageError = true;
        parsed.error = std::move(error);
        return parsed;
    };
    bool separatorGiven = false;
    bool whitespaceGiven = false;
    optind = 0;  // a fresh start, also when called again
    opterr = 0;
    const int count = static_cast<int>(arguments.size()) - 1;
    for (;;) {
        const int found =
            getopt_long(count, arguments.data(), kShortOptions.data(), kOptions, nullptr);
        if (found == -1) break;
        switch (found) {
            case 'h': options.help = true; break;
            case kVersion: options.version = true; break;
            case kStrict: options.strict = true; break;
            case kEngine: options.engine = true; break;
            case kTimeout:
                options.timeoutMs = ParseTimeout(optarg);
                if (!options.timeoutMs) {
                    return refuse(Fill(Tr("invalid time limit %s: give whole milliseconds "
                                          "from 1 to 2147483647"),
                                       {text::QuoteLine(optarg)}));
                }
                break;
            case kThreads: {
                const std::optional<unsigned> threads = ParseThreads(optarg);
                if (!threads) {
                    return refuse(Fill(Tr("invalid number of threads %s: give a whole number "
                                          "from 1 to %s"),
                                       {text::QuoteLine(optarg), std::to_string(kMostThreads)}));
                }
                options.threads = *threads;
                break;
            }
            case 'f':
                if (!ReadFieldChoice(optarg, options.field)) {
                    return refuse(Fill(Tr("invalid field %s: give a number from 1, or a name "
                                          "with --header-in"),
                                       {text::QuoteLine(optarg)}));
                }
                options.columns = true;
                break;
            case 't':
                if (std::string_view(optarg).size() != 1) {
                    return refuse(Fill(Tr("the field separator must be one character, not %s"),
                                       {text::QuoteLine(optarg)}));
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
            case ':':  // a value is missing
                return refuse(Fill(Tr("option %s requires an argument"),
                                   {MissingValueOption(arguments, optind, optopt, kOptions)}));
            default: return refuse(RefusalMessage(arguments, optind, optopt, kOptions));
        }
    }
    if (separatorGiven && whitespaceGiven) return refuse(Tr("-t and -W cannot be given together"));
    if (!options.field.name.empty() && !options.field.header) {
        return refuse(
            Fill(Tr("a field named %s needs --header-in"), {text::QuoteLine(options.field.name)}));
    }
    for (int i = optind; i < count; ++i) options.files.emplace_back(arguments[i]);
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

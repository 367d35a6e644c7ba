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

std::string_view LongName(const option* options, int value) {
    for (; options->name != nullptr; ++options)
        if (options->val == value) return options->name;
    return "?";
}

// The short option getopt_long refused in `argument`, if it stands there: the first byte
// after the dash that is not the one known short option, -h, when it is the byte refused.
// The whole character that byte begins, so that the message shows what was typed.
std::optional<std::string_view> RefusedShortOption(std::string_view argument, int byte) {
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return std::nullopt;
    const std::size_t at = argument.find_first_not_of('h', 1);
    if (at == std::string_view::npos || static_cast<unsigned char>(argument[at]) != byte)
        return std::nullopt;
    return argument.substr(at, text::CharacterLength(argument.substr(at)));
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
    optind = 0;  // a fresh start, also when called again
    opterr = 0;
    const int count = static_cast<int>(arguments.size()) - 1;
    for (;;) {
        const int found = getopt_long(count, arguments.data(), ":h", kOptions, nullptr);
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
            case ':':  // only a long option takes a value
                return refuse(
                    Fill(Tr("option %s requires an argument"),
                         {text::QuoteLine("--" + std::string(LongName(kOptions, optopt)))}));
            default: return refuse(RefusalMessage(arguments, optind, optopt, kOptions));
        }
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

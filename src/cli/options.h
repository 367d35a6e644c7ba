// quorvel-cv's command line: the options, the files, the help and the version texts. The
// options are read by glibc's getopt_long, so that they behave as every GNU program's do:
// long options may be abbreviated (--str), options and files mix, "--" ends the options, and
// a mistake is told in glibc's own words, with the argument quoted as every message of the
// program quotes what it repeats (core/text/quote.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/fields.h"

namespace quorvel::cli {

struct Options {
    bool help = false;
    bool version = false;
    // Refuse input in which a line is not one decimal number.
    bool strict = false;
    // Compute every input through the script engine, even plain numbers.
    bool engine = false;
    // The calculation's time limit; none unless given.
    std::optional<std::int32_t> timeoutMs;
    // The threads that parse plain numbers; 0: one for every core.
    unsigned threads = 0;
    // -t, -W, -f or --header-in: the input is records, of which one field is read.
    bool columns = false;
    FieldChoice field;
    // Read in order as one input; "-" is standard input, and so is an empty list.
    std::vector<std::string> files;
};

struct ParsedOptions {
    Options options;
    // The command line was not understood; `error` says why.
    bool usageError = false;
    std::string error;
};

// Reads the arguments after argv[0]; `argv` itself is left as it is.
ParsedOptions ParseOptions(int argc, const char* const* argv);

std::string_view HelpText();
// The GNU form: the program, the package and the version, then copyright and licence.
std::string VersionText();

}  // namespace quorvel::cli

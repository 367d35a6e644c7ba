// quorvel-cv's command line: the options, the files, and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

struct Options {
    bool help = false;
    bool version = false;
    // Refuse input in which a line is not one decimal number.
    bool strict = false;
    // The calculation's time limit; none unless given.
    std::optional<std::int32_t> timeoutMs;
    // Read in order as one input; "-" is standard input, and so is an empty list.
    std::vector<std::string> files;
};

struct ParsedOptions {
    Options options;
    std::string error;  // a usage error, for the user; empty when the line was understood
};

ParsedOptions ParseOptions(int argc, const char* const* argv);

std::string_view HelpText();

}  // namespace quorvel::cli

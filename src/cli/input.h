// Reading quorvel-cv's input: the named files in order, as one text, as cat joins them.
#pragma once

#include <string>
#include <vector>

namespace quorvel::cli {

// Appends the bytes of every file in `files` ("-" is standard input; no file at all means
// standard input) to `bytes`. On the first file that cannot be opened or read, stops and
// returns false with `error` naming the file and the reason.
bool ReadInputs(const std::vector<std::string>& files, std::string& bytes, std::string& error);

}  // namespace quorvel::cli

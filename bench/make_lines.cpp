// Writes the benchmarks' pasted numbers to standard output, for the comparison of front ends
// on the command line: the same values as every benchmark of the project, one per line.
//
// Run: build/bench/bench_make_lines LINES [crlf] > numbers.txt
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_input.h"

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool crlf = argc > 2 && std::strcmp(argv[2], "crlf") == 0;
    if (lines <= 0 || argc > 3 || (argc == 3 && !crlf)) {
        std::fprintf(stderr, "Usage: bench_make_lines LINES [crlf] > numbers.txt\n");
        return 2;
    }
    const std::string text = quorvel::bench::MakeLines(lines, crlf ? "\r\n" : "\n", true);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

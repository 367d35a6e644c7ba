// What the fuzz targets share: a failed comparison prints what differed and aborts, so that
// libFuzzer keeps the input as a crash artifact. The plain reference walk they hold the fast
// routines to is the tests' own (tests/support/plain_text.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quorvel::fuzz {

inline void PrintBytes(const char* label, std::string_view bytes) {
    std::fprintf(stderr, "  %s (%zu bytes):", label, bytes.size());
    for (const char c : bytes) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
}

// Stops the run on a broken expectation; the caller has printed the details first.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
    std::abort();
}

}  // namespace quorvel::fuzz

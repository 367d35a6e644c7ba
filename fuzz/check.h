// What the fuzz targets share: a failed comparison prints what differed and aborts, so that
// libFuzzer keeps the input as a crash artifact; and the GBK character walk written plainly,
// one byte at a time, as the reference the fast routines are held to.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// GBK's lead bytes are 0x81 to 0xFE. 0x80 (the euro sign) and 0xFF are characters of one
// byte, and so is a lead byte at the very end of a text, which has no second byte to take.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

inline size_t ReferenceCharacterLength(std::string_view text, size_t at) {
    return IsGbkLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The byte offsets at which characters begin, walking from the first byte.
inline std::vector<bool> ReferenceCharacterStarts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    for (size_t at = 0; at < text.size(); at += ReferenceCharacterLength(text, at)) {
        starts[at] = true;
    }
    return starts;
}

}  // namespace quorvel::fuzz

// The character walk shared by the routines that look for a pattern in a Text.
//
// A GBK lead byte (0x81 to 0xFE) starts a two-byte character, and the walk steps over the
// pair as one unit, so a pattern never matches from the second byte of a double-byte
// character. Every other byte is a character of its own: 0x80 is the euro sign in GBK, and
// taking it for a lead byte would swallow the line break after it.
// Runs of ASCII bytes that cannot begin a match are skipped sixteen at a time.
#pragma once

#include <cstring>
#include <string_view>

#include "core/ascii.h"

namespace quorvel::text::detail {

// Whether `c` starts a two-byte character: the byte after it belongs to it, whatever it is.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Compares pattern.size() bytes at p with pattern; without caseSensitive, the ASCII letters
// A to Z and a to z are the same, byte by byte, and nothing else is folded.
inline bool MatchesAt(const char* p, std::string_view pattern, bool caseSensitive) {
    if (caseSensitive) return std::memcmp(p, pattern.data(), pattern.size()) == 0;
    for (size_t k = 0; k < pattern.size(); ++k) {
        const auto a = static_cast<unsigned char>(p[k]);
        const auto b = static_cast<unsigned char>(pattern[k]);
        if (a != b && ascii::FoldCase(a) != ascii::FoldCase(b)) return false;
    }
    return true;
}

// Finds the next match of `pattern` (not empty) in text at a character start at or after
// `pos`, which must itself be a character start. Returns text.size() when there is none.
inline size_t FindAtCharacterStart(std::string_view text, size_t pos, std::string_view pattern,
                                   bool caseSensitive) {
    const size_t n = text.size();
    const size_t f = pattern.size();
    const auto first = static_cast<unsigned char>(pattern[0]);
    const unsigned char firstA = caseSensitive ? first : ascii::FoldCase(first);
    const unsigned char firstB =
        (!caseSensitive && firstA >= 'a' && firstA <= 'z') ? firstA - 'a' + 'A' : firstA;
    const char* p = text.data();
    while (pos + f <= n) {
        // Bytes before the next candidate are single ASCII characters that begin no match.
        pos = ascii::FindByteOrNonAscii(p, pos, n, firstA, firstB);
        if (pos + f > n) break;
        const auto c = static_cast<unsigned char>(p[pos]);
        if ((c == firstA || c == firstB) && MatchesAt(p + pos, pattern, caseSensitive)) return pos;
        pos += IsLeadByte(c) ? 2 : 1;
    }
    return n;
}

}  // namespace quorvel::text::detail

// ASCII helpers shared by the core: case folding of the letters A to Z alone, and finding
// where a run of ASCII ends. Every routine of the program that ignores case or skips ASCII
// does it here, so that no locale and no second definition can creep in.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::ascii {

// A to Z become a to z; every other code unit, non-ASCII letters included, stays.
template <class Char>
constexpr Char FoldCase(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <class Char>
constexpr bool EqualIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// The first position at or after `pos` whose byte is `a` or `b` or 0x80 or more, or `n`.
// Sixteen bytes at a time where SSE2 is there: this is the inner loop of splitting,
// counting and converting a million pasted lines.
inline size_t FindByteOrNonAscii(const char* p, size_t pos, size_t n, unsigned char a,
                                 unsigned char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    for (; pos + 16 <= n; pos += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
        // The high bit of each byte: set where it equals a or b, or is 0x80 or more itself.
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), v);
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; pos < n; ++pos) {
        const auto c = static_cast<unsigned char>(p[pos]);
        if (c == a || c == b || c >= 0x80) return pos;
    }
    return n;
}

// Length of the leading run of ASCII code units (below 0x80).
inline size_t AsciiPrefixLength(const char* p, size_t n) {
    return FindByteOrNonAscii(p, 0, n, /*a=*/0x80, /*b=*/0x80);
}

// Whether every byte is below 0x80: text that reads the same in GBK and in UTF-8.
inline bool IsAscii(std::string_view bytes) {
    return AsciiPrefixLength(bytes.data(), bytes.size()) == bytes.size();
}

inline size_t AsciiPrefixLength(const char16_t* p, size_t n) {
    size_t i = 0;
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// Whether every code unit is ASCII and none is NUL: text that reads the same as bytes and
// as UTF-16, and that C strings can carry.
inline bool IsAsciiWithoutNul(std::string_view bytes) {
    return FindByteOrNonAscii(bytes.data(), 0, bytes.size(), /*a=*/0, /*b=*/0) == bytes.size();
}

inline bool IsAsciiWithoutNul(std::u16string_view units) {
    for (const char16_t c : units) {
        if (c == 0 || c >= 0x80) return false;
    }
    return true;
}

}  // namespace quorvel::ascii

// The GBK character walk and the text routines built on it, written plainly, a byte at a
// time: the reference that the fast routines (which skip whole runs of ASCII bytes) are held
// to, by the text tests and by the fuzz targets alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing::plain {

// GBK's lead bytes are 0x81 to 0xFE. 0x80 (the euro sign) and 0xFF are characters of one
// byte, and so is a lead byte at the very end of a text, which has no second byte to take.
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

inline std::size_t CharacterLength(std::string_view text, std::size_t at) {
    return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// Whether a character begins at each byte, walking from the first byte.
inline std::vector<bool> CharacterStarts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at)) starts[at] = true;
    return starts;
}

// Whether `find` stands at byte `at`; without caseSensitive the ASCII letters fold.
inline bool MatchesAt(std::string_view text, std::size_t at, std::string_view find,
                      bool caseSensitive) {
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (std::size_t k = 0; k < find.size(); ++k) {
        const auto a = static_cast<unsigned char>(text[at + k]);
        const auto b = static_cast<unsigned char>(find[k]);
        if (a != b && (caseSensitive || fold(a) != fold(b))) return false;
    }
    return true;
}

// One pass of find and replace: the bytes before the start (counted from 1) are copied, then
// the walk goes a character at a time, putting in the replacement wherever `find` follows,
// at most `count` times when a count is given.
inline std::string Replace(std::string_view text, std::string_view find,
                           std::string_view replacement, int start, std::optional<int> count,
                           bool caseSensitive) {
    const std::size_t offset = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (text.empty() || find.empty() || offset >= text.size() || count == 0) {
        return std::string(text);
    }
    int remaining = count.value_or(-1);
    std::string result(text.substr(0, offset));
    std::size_t at = offset;
    while (at + find.size() <= text.size()) {
        if (MatchesAt(text, at, find, caseSensitive)) {
            result += replacement;
            at += find.size();
            if (remaining > 0 && --remaining == 0) break;
        } else {
            const std::size_t length = CharacterLength(text, at);
            result += text.substr(at, length);
            at += length;
        }
    }
    result += text.substr(at);
    return result;
}

// The pieces between the delimiters found at character starts; the rest after the last
// delimiter is a piece only when it is not empty.
inline std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
    if (text.empty()) return {};
    if (delimiter.empty()) return {std::string(text)};
    std::vector<std::string> pieces;
    std::size_t pieceStart = 0;
    std::size_t at = 0;
    while (at + delimiter.size() <= text.size()) {
        if (MatchesAt(text, at, delimiter, true)) {
            pieces.emplace_back(text.substr(pieceStart, at - pieceStart));
            at += delimiter.size();
            pieceStart = at;
        } else {
            at += CharacterLength(text, at);
        }
    }
    if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

}  // namespace quorvel::testing::plain

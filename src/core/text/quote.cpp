#include "core/text/quote.h"

#include <cstdint>

namespace quorvel::text {

namespace {

struct Character {
    std::size_t length;  // bytes; 1 for a byte that starts no valid character
    bool escaped;        // a control character or an invalid byte
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The embeddings, overrides and isolates, the marks LRM and RLM, and the Arabic letter mark.
bool IsBidirectionalControl(std::uint32_t codePoint) {
    return (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069) || codePoint == 0x200E ||
           codePoint == 0x200F || codePoint == 0x061C;
}

struct Decoded {
    std::size_t length;  // 1 for a byte that starts no valid character
    std::uint32_t codePoint;
    bool valid;
};

// The character at the start of `bytes` (not empty), by the rules of UTF-8: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
Decoded Decode(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {1, lead, true};
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
        return {1, lead, false};
    }
    if (bytes.size() < length) return {1, lead, false};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!IsContinuation(byte)) return {1, lead, false};
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {1, lead, false};
    return {length, codePoint, true};
}

Character NextCharacter(std::string_view bytes) {
    const Decoded decoded = Decode(bytes);
    if (!decoded.valid) return {1, true};
    const std::uint32_t c = decoded.codePoint;
    // C0 controls and DEL; C1 controls (a terminal takes U+009B for the start of a control
    // sequence) and the bidirectional controls (they make a terminal show the text around
    // them in another order than it holds), each of whose bytes is escaped.
    if (c < 0x20 || c == 0x7F) return {1, true};
    if ((c >= 0x80 && c <= 0x9F) || IsBidirectionalControl(c)) return {1, true};
    return {decoded.length, false};
}

void AppendOctal(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + ((byte >> 6) & 7));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The escape of one byte inside $'...', by its C name where it has one.
void AppendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: AppendOctal(out, byte); return;
    }
}

bool IsPlainAscii(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
        case '%':
        case '+':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case '=':
        case '@':
        case '_': return true;
        default: return false;
    }
}

// Whether a shell reads `bytes` as one word meaning itself, so that it needs no quotes.
bool NeedsNoQuotes(std::string_view bytes) {
    if (bytes.empty()) return false;
    for (std::size_t i = 0; i < bytes.size();) {
        const Character character = NextCharacter(bytes.substr(i));
        if (character.escaped) return false;
        if (character.length == 1 && !IsPlainAscii(static_cast<unsigned char>(bytes[i])))
            return false;
        i += character.length;
    }
    return true;
}

}  // namespace

std::string QuoteForMessage(std::string_view bytes, Quoting quoting, std::size_t maxCharacters) {
    std::size_t end = 0;
    std::size_t characters = 0;
    while (end < bytes.size() && characters < maxCharacters) {
        end += NextCharacter(bytes.substr(end)).length;
        ++characters;
    }
    const std::string_view shown = bytes.substr(0, end);
    const bool cut = end < bytes.size();
    if (quoting == Quoting::WhenNeeded && !cut && NeedsNoQuotes(shown)) return std::string(shown);

    std::string out = "'";
    bool inEscape = false;  // inside $'...' rather than '...'
    for (std::size_t i = 0; i < shown.size();) {
        const Character character = NextCharacter(shown.substr(i));
        if (character.escaped) {
            if (!inEscape) out += "'$'";
            inEscape = true;
            AppendEscape(out, static_cast<unsigned char>(shown[i]));
        } else {
            if (inEscape) out += "''";
            inEscape = false;
            if (shown[i] == '\'')
                out += "'\\''";
            else
                out.append(shown.data() + i, character.length);
        }
        i += character.length;
    }
    out += '\'';
    if (cut) out += "\u2026";
    return out;
}

std::size_t CharacterLength(std::string_view bytes) {
    return bytes.empty() ? 0 : Decode(bytes).length;
}

std::string EscapeControlCharacters(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const Character character = NextCharacter(message.substr(i));
        if (character.escaped)
            AppendOctal(out, static_cast<unsigned char>(message[i]));
        else
            out.append(message.data() + i, character.length);
        i += character.length;
    }
    return out;
}

}  // namespace quorvel::text

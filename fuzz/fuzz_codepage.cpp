// The code page layer against glibc's iconv (CP936) called one character at a time:
//  - the input's bytes read as GBK, to UTF-16 and to UTF-8, against a plain walk over GBK
//    characters that converts each on its own (a pair that is no character becomes one
//    U+FFFD, or the lead byte alone does when the second byte is ASCII);
//  - well-formed text of any characters made from the input, UTF-8 -> GBK -> UTF-8 and
//    UTF-16 -> GBK -> UTF-16: each character GBK holds comes back as itself, each other one
//    is one '?';
//  - the input's bytes read as UTF-8 and as UTF-16, however ill-formed: every ASCII character
//    keeps its place, so no line break is lost or made.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/platform/codepage/codepage.h"
#include "fuzz/check.h"
#include "tests/support/plain_text.h"

namespace {

using quorvel::fuzz::Fail;
using quorvel::fuzz::PrintBytes;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUtf32 = "UTF-32LE";
#else
constexpr const char* kUtf32 = "UTF-32BE";
#endif
constexpr char32_t kReplacementCharacter = 0xFFFD;

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            std::perror("iconv_open");
            std::abort();
        }
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The conversion of all of `in`, or nothing when iconv refuses any part of it.
    std::optional<std::string> Convert(std::string_view in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() * 4 + 16, '\0');
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            return std::nullopt;
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

Iconv& GbkToUtf32() {
    static Iconv converter(kUtf32, "CP936");
    return converter;
}

Iconv& Utf32ToGbk() {
    static Iconv converter("CP936", kUtf32);
    return converter;
}

std::u32string FromUtf32Bytes(const std::string& bytes) {
    std::u32string units(bytes.size() / 4, U'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 4);
    return units;
}

std::optional<std::u32string> DecodeGbkCharacter(std::string_view gbk) {
    const auto utf32 = GbkToUtf32().Convert(gbk);
    if (!utf32) return std::nullopt;
    return FromUtf32Bytes(*utf32);
}

std::optional<std::string> EncodeGbkCharacter(char32_t c) {
    return Utf32ToGbk().Convert(std::string_view(reinterpret_cast<const char*>(&c), 4));
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf16(std::u32string_view text) {
    std::u16string out;
    for (const char32_t c : text) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string_view Bytes(std::u16string_view units) {
    return {reinterpret_cast<const char*>(units.data()), units.size() * 2};
}

// GBK bytes, a character at a time, each converted by iconv on its own.
std::u32string ReferenceDecodeGbk(std::string_view gbk) {
    std::u32string out;
    size_t at = 0;
    while (at < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[at]);
        if (c < 0x80) {
            out += c;
            ++at;
        } else if (quorvel::testing::plain::IsLeadByte(c) && at + 1 < gbk.size()) {
            if (const auto decoded = DecodeGbkCharacter(gbk.substr(at, 2))) {
                out += *decoded;
                at += 2;
            } else {
                out += kReplacementCharacter;
                at += static_cast<unsigned char>(gbk[at + 1]) >= 0x80 ? 2 : 1;
            }
        } else {
            // 0x80, 0xFF, or a lead byte with nothing after it.
            const auto decoded = DecodeGbkCharacter(gbk.substr(at, 1));
            out += decoded ? *decoded : std::u32string(1, kReplacementCharacter);
            ++at;
        }
    }
    return out;
}

void CheckFromGbk(std::string_view gbk) {
    const std::u32string expected = ReferenceDecodeGbk(gbk);
    const std::u16string utf16 = quorvel::codepage::Utf16FromGbk(gbk);
    const std::string utf8 = quorvel::codepage::Utf8FromGbk(gbk);
    if (utf16 == Utf16(expected) && utf8 == Utf8(expected)) return;
    PrintBytes("GBK", gbk);
    PrintBytes("expected UTF-8", Utf8(expected));
    PrintBytes("Utf8FromGbk", utf8);
    PrintBytes("expected UTF-16", Bytes(Utf16(expected)));
    PrintBytes("Utf16FromGbk", Bytes(utf16));
    Fail("GBK conversion differs from iconv a character at a time");
}

// Any character from a few bytes of input, most often from the blocks where GBK has
// characters (CJK, punctuation and symbols, Greek and Cyrillic, the private use area).
std::u32string CharactersFrom(const uint8_t* data, size_t size) {
    std::u32string text;
    size_t at = 0;
    while (at < size) {
        const uint8_t kind = data[at++];
        if (kind < 0x80) {
            text += kind;
            continue;
        }
        uint32_t value = 0;
        for (int i = 0; i < 2 && at < size; ++i) value = value << 8 | data[at++];
        if (kind < 0xA0) {
            text += static_cast<char32_t>(0x80 + value % 0x780);  // Latin, Greek, Cyrillic
        } else if (kind < 0xC0) {
            text += static_cast<char32_t>(0x2000 + value % 0x1000);  // punctuation, symbols
        } else if (kind < 0xE0) {
            text += static_cast<char32_t>(0x3000 + value % 0x7000);  // CJK
        } else if (kind < 0xF0) {
            const bool surrogate = value >= 0xD800 && value < 0xE000;
            text += static_cast<char32_t>(surrogate ? 0xE000 + (value & 0x7FF) : value);
        } else {
            text += static_cast<char32_t>(0x10000 + (value * 16 + (kind & 0x0F)) % 0x100000);
        }
    }
    return text;
}

void CheckRoundTrips(std::u32string_view text) {
    std::string expectedGbk;
    std::u32string expectedBack;  // the text GBK can hold is itself; every other character '?'
    for (const char32_t c : text) {
        const auto gbk = EncodeGbkCharacter(c);
        expectedGbk += gbk ? *gbk : "?";
        const auto back = gbk ? DecodeGbkCharacter(*gbk) : std::nullopt;
        expectedBack += back ? *back : U"?";
    }
    const std::string utf8 = Utf8(text);
    const std::u16string utf16 = Utf16(text);
    const std::string gbkFromUtf8 = quorvel::codepage::GbkFromUtf8(utf8);
    const std::string gbkFromUtf16 = quorvel::codepage::GbkFromUtf16(utf16);
    if (gbkFromUtf8 != expectedGbk || gbkFromUtf16 != expectedGbk) {
        PrintBytes("UTF-8", utf8);
        PrintBytes("expected GBK", expectedGbk);
        PrintBytes("GbkFromUtf8", gbkFromUtf8);
        PrintBytes("GbkFromUtf16", gbkFromUtf16);
        Fail("conversion to GBK differs from iconv a character at a time");
    }
    const std::string utf8Back = quorvel::codepage::Utf8FromGbk(gbkFromUtf8);
    const std::u16string utf16Back = quorvel::codepage::Utf16FromGbk(gbkFromUtf16);
    if (utf8Back != Utf8(expectedBack) || utf16Back != Utf16(expectedBack)) {
        PrintBytes("UTF-8", utf8);
        PrintBytes("GBK", gbkFromUtf8);
        PrintBytes("expected UTF-8 back", Utf8(expectedBack));
        PrintBytes("UTF-8 back", utf8Back);
        PrintBytes("UTF-16 back", Bytes(utf16Back));
        Fail("a round trip through GBK changed text");
    }
}

// The ASCII characters of a text other than '?', the one character a conversion may add.
template <class Char>
std::string AsciiSkeleton(std::basic_string_view<Char> text) {
    std::string skeleton;
    for (const Char c : text) {
        const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
        if (unit < 0x80 && unit != '?') skeleton += static_cast<char>(unit);
    }
    return skeleton;
}

void CheckIllFormed(std::string_view bytes) {
    const std::string gbk = quorvel::codepage::GbkFromUtf8(bytes);
    const std::string back = quorvel::codepage::Utf8FromGbk(gbk);
    if (AsciiSkeleton(std::string_view(back)) != AsciiSkeleton(bytes)) {
        PrintBytes("UTF-8 (maybe ill-formed)", bytes);
        PrintBytes("GbkFromUtf8", gbk);
        PrintBytes("Utf8FromGbk of that", back);
        Fail("an ASCII character was lost or made on the way from UTF-8 through GBK");
    }
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    const std::string gbk16 = quorvel::codepage::GbkFromUtf16(units);
    const std::u16string back16 = quorvel::codepage::Utf16FromGbk(gbk16);
    if (AsciiSkeleton(std::u16string_view(back16)) != AsciiSkeleton(std::u16string_view(units))) {
        PrintBytes("UTF-16 (maybe ill-formed)", Bytes(units));
        PrintBytes("GbkFromUtf16", gbk16);
        PrintBytes("Utf16FromGbk of that", Bytes(back16));
        Fail("an ASCII character was lost or made on the way from UTF-16 through GBK");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckFromGbk(bytes);
    CheckRoundTrips(CharactersFrom(data, size));
    CheckIllFormed(bytes);
    return 0;
}

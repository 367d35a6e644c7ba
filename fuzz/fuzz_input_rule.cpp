// Text from outside (the input's bytes, as UTF-8 from a paste, a file or standard input) on
// its way to the count label and to the calculation script: no line may be lost, merged or
// changed on the way. The reference reads the original text a character at a time with a
// standard UTF-8 decoder and cuts it into lines at LF, CR, CR LF, U+2028 and U+2029, after
// dropping a byte-order mark at the very start; a no-break space is a space, a NUL is '?'.
//
// The product's side: InputTextFromUtf8, then GBK, then the count label's CountPieces at the
// line break; the count the label takes from the input box's line index (CountPiecesOfLines
// of the lines the editor finds in the box's UTF-8, ending at CR LF, a lone CR or a lone LF,
// and the length of the last); and the script's argument made as the calculation makes it (one line
// break at the very end left out, every other one turned into ","). For well-formed text, the
// window's UTF-16 road (InputTextFromUtf16, GbkFromUtf16) must give the same GBK text; for any
// text, the command line's road (ToLfLinesInPlace, GBK, lines at LF) the same script argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/codepage/codepage.h"
#include "core/text/batch_replace.h"
#include "core/text/outside_text.h"
#include "core/text/text.h"
#include "fuzz/check.h"

namespace {

using quorvel::fuzz::Fail;
using quorvel::fuzz::PrintBytes;

struct Character {
    char32_t code = 0;
    size_t length = 1;
    bool wellFormed = true;
};

bool InRange(std::string_view bytes, size_t at, unsigned char low, unsigned char high) {
    if (at >= bytes.size()) return false;
    const auto b = static_cast<unsigned char>(bytes[at]);
    return b >= low && b <= high;
}

// One character of UTF-8 by the standard's table of well-formed sequences; an ill-formed
// sequence is read as its longest start that could have become a character, or one byte.
Character DecodeUtf8(std::string_view bytes, size_t at) {
    const auto b0 = static_cast<unsigned char>(bytes[at]);
    if (b0 < 0x80) return {b0, 1, true};
    size_t trail = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t code = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
        code = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        code = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }
    for (size_t k = 1; k <= trail; ++k) {
        if (!InRange(bytes, at + k, k == 1 ? low : 0x80, k == 1 ? high : 0xBF)) {
            return {0xFFFD, k, false};
        }
        code = code << 6 | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
    }
    return {code, trail + 1, true};
}

struct ReferenceText {
    std::vector<std::string> lines;  // UTF-8 bytes of each line, without its line break
    std::u16string utf16;            // the whole text in UTF-16, when it is well-formed
    bool wellFormed = true;
};

ReferenceText ReadLines(std::string_view utf8) {
    ReferenceText text;
    std::string line;
    bool lineOpen = false;  // a character since the last line break
    size_t at = 0;
    bool first = true;
    while (at < utf8.size()) {
        const Character c = DecodeUtf8(utf8, at);
        const std::string_view bytes = utf8.substr(at, c.length);
        at += c.length;
        text.wellFormed = text.wellFormed && c.wellFormed;
        if (c.code < 0x10000) {
            text.utf16 += static_cast<char16_t>(c.code);
        } else {
            text.utf16 += static_cast<char16_t>(0xD800 + ((c.code - 0x10000) >> 10));
            text.utf16 += static_cast<char16_t>(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        }
        const bool byteOrderMark = first && c.code == 0xFEFF;
        first = false;
        if (byteOrderMark) continue;
        const bool crLf = c.code == U'\r' && at < utf8.size() && utf8[at] == '\n';
        if (crLf) {
            text.utf16 += u'\n';
            ++at;
        }
        if (c.code == U'\n' || c.code == U'\r' || c.code == 0x2028 || c.code == 0x2029) {
            text.lines.push_back(line);
            line.clear();
            lineOpen = false;
            continue;
        }
        line += c.code == 0xA0 ? std::string_view(" ")
                : c.code == 0  ? std::string_view("?")
                               : bytes;
        lineOpen = true;
    }
    if (lineOpen) text.lines.push_back(line);
    return text;
}

// The script's argument as the calculation makes it from lines separated by `lineBreak`.
std::string ScriptArgument(std::string input, std::string_view lineBreak) {
    const size_t n = lineBreak.size();
    if (input.size() >= n && std::string_view(input).substr(input.size() - n) == lineBreak &&
        quorvel::text::IsCharacterStart(input, input.size() - n)) {
        input.resize(input.size() - n);
    }
    quorvel::text::ReplaceInPlace(input, lineBreak, ",", 1, std::nullopt, false);
    return input;
}

// The editor's line index of a text: its lines end at CR LF, at a lone CR and at a lone LF;
// there is always one line more than there are line ends, the last one possibly empty.
struct LineIndex {
    size_t lines = 1;
    size_t lastLineBytes = 0;
};

LineIndex IndexLines(std::string_view text) {
    LineIndex index;
    size_t lineStart = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n') continue;
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        ++index.lines;
        lineStart = at + 1;
    }
    index.lastLineBytes = text.size() - lineStart;
    return index;
}

size_t Count(std::string_view text, char c) {
    size_t n = 0;
    for (const char b : text) n += b == c;
    return n;
}

[[noreturn]] void Report(std::string_view utf8, const ReferenceText& reference,
                         std::string_view gbk, const char* what) {
    PrintBytes("outside text", utf8);
    for (const auto& line : reference.lines) PrintBytes("expected line (UTF-8)", line);
    PrintBytes("input box text (GBK)", gbk);
    Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    const ReferenceText reference = ReadLines(utf8);

    const std::string boxUtf8 = quorvel::text::InputTextFromUtf8(utf8);
    const std::string gbk = quorvel::codepage::GbkFromUtf8(boxUtf8);
    if (quorvel::text::CountPieces(gbk, "\r\n") != reference.lines.size()) {
        std::fprintf(stderr, "  count label %zu, lines %zu\n",
                     quorvel::text::CountPieces(gbk, "\r\n"), reference.lines.size());
        Report(utf8, reference, gbk, "the count label does not count the lines of the text");
    }
    const LineIndex index = IndexLines(boxUtf8);
    const size_t indexed = quorvel::text::CountPiecesOfLines(index.lines, index.lastLineBytes);
    if (indexed != reference.lines.size()) {
        std::fprintf(stderr, "  count from the line index %zu (lines %zu, last %zu), lines %zu\n",
                     indexed, index.lines, index.lastLineBytes, reference.lines.size());
        Report(utf8, reference, gbk, "the line index gives the count label another count");
    }
    if (reference.wellFormed) {
        const std::string gbkFromUtf16 =
            quorvel::codepage::GbkFromUtf16(quorvel::text::InputTextFromUtf16(reference.utf16));
        if (gbkFromUtf16 != gbk) {
            PrintBytes("from UTF-16", gbkFromUtf16);
            Report(utf8, reference, gbk, "the UTF-16 road gives another input box text");
        }
    }
    if (gbk.empty()) {
        // The compute button refuses an empty box, and only a text of no line is empty.
        if (!reference.lines.empty()) Report(utf8, reference, gbk, "lines became no text");
        return 0;
    }

    // Each line is converted alone here: the lines must come through whole and in order.
    std::string expectedArgument;
    size_t commasInLines = 0;
    for (size_t i = 0; i < reference.lines.size(); ++i) {
        const std::string line = quorvel::codepage::GbkFromUtf8(reference.lines[i]);
        commasInLines += Count(line, ',');
        if (i > 0) expectedArgument += ',';
        expectedArgument += line;
    }
    const std::string argument = ScriptArgument(gbk, "\r\n");
    if (argument != expectedArgument) {
        PrintBytes("expected script argument", expectedArgument);
        PrintBytes("script argument", argument);
        Report(utf8, reference, gbk, "a line was lost, merged or changed in the script argument");
    }
    // The command line's road: the same rule with LF line breaks, made where the text lies.
    std::string lfLines(utf8);
    quorvel::text::ToLfLinesInPlace(lfLines);
    const std::string lfArgument = ScriptArgument(quorvel::codepage::GbkFromUtf8(lfLines), "\n");
    if (lfArgument != expectedArgument) {
        PrintBytes("expected script argument", expectedArgument);
        PrintBytes("command line's script argument", lfArgument);
        Report(utf8, reference, gbk, "the command line's road lost, merged or changed a line");
    }
    // The script counts its fields as split(",") does; the lines' own commas add fields.
    const size_t fields = Count(argument, ',') + 1;
    if (fields != std::max<size_t>(reference.lines.size(), 1) + commasInLines) {
        std::fprintf(stderr, "  script fields %zu, lines %zu, commas in lines %zu\n", fields,
                     reference.lines.size(), commasInLines);
        Report(utf8, reference, gbk, "the script would count other lines than the label");
    }
    return 0;
}

// Conversions between Texts (GBK) and Qt strings (UTF-16), and between Texts and the input
// box's UTF-8. Reading a box of a million lines has to stay close to the cost of copying
// its bytes, so an all-ASCII text is copied as it is, and only the runs of other
// characters go through the code page.
#include "desktop/platform/window/qt_text.h"

#include "core/ascii.h"
#include "core/platform/codepage/codepage.h"
#include "core/text/outside_text.h"

namespace quorvel::window::detail {

namespace {

std::u16string_view Utf16View(const QString& text) {
    const QStringView view(text);
    return {view.utf16(), static_cast<std::size_t>(view.size())};
}

}  // namespace

QString QStringFromText(const Text& text) {
    if (text.empty()) return {};
    const std::u16string utf16 = codepage::Utf16FromGbk(text);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

QString QStringFromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text TextFromQString(const QString& text) {
    if (text.isEmpty()) return {};
    return codepage::GbkFromUtf16(Utf16View(text));
}

QByteArray PastedTextUtf8(const QString& text) {
    const std::u16string input = text::InputTextFromUtf16(Utf16View(text));
    return QStringView(input.data(), static_cast<qsizetype>(input.size())).toUtf8();
}

std::string InputBoxUtf8FromText(const Text& text) {
    if (ascii::IsAscii(text)) return quorvel::text::WithCrLfLineBreaks(text);
    return quorvel::text::WithCrLfLineBreaks(codepage::Utf8FromGbk(text));
}

Text TextFromInputBoxUtf8(std::string_view utf8) {
    if (ascii::IsAscii(utf8)) return Text(utf8);
    // GBK never takes more bytes than UTF-8 for the same characters, and a character GBK
    // lacks (two to four bytes in UTF-8) becomes the one byte '?'.
    Text text;
    text.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            text += utf8[i++];
            continue;
        }
        // A run of other characters, up to the next ASCII byte or no-break space (C2 A0:
        // C2 only ever starts a character, so the pair is found on a character boundary).
        std::size_t end = i;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80 &&
               !(utf8[end] == '\xC2' && end + 1 < utf8.size() && utf8[end + 1] == '\xA0')) {
            ++end;
        }
        if (end > i) {
            text += codepage::GbkFromUtf8(utf8.substr(i, end - i));
            i = end;
        } else {
            text += ' ';  // a no-break space reads as a space
            i += 2;
        }
    }
    return text;
}

}  // namespace quorvel::window::detail

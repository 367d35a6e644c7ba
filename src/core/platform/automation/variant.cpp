/*
 * Implements the automation string and the variant conversions. FromUtf16 narrows ASCII text to
 * bytes, and ToUtf16 widens it again only when asked. ChangeToNumber and ChangeToBool read text
 * through TrimmedAscii and ParseNumber, and ChangeToString formats doubles through NumberToString.
 * Each conversion writes its target only when it returns S_OK.
 */
#include "core/platform/automation/variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ascii.h"

namespace quorvel::automation {
namespace {

// Widens one byte to one unit; callers pass only the ASCII output of to_string and NumberToString.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The string as ASCII without surrounding spaces, or nothing if it holds another character.
bool TrimmedAscii(const std::u16string& s, std::string& out) {
    // Only U+0020 is trimmed, so a surrounding tab stays in the text and then fails to parse; an
    // all-space string gives an empty out and true.
    size_t first = 0, last = s.size();
    while (first < last && s[first] == u' ') ++first;
    while (last > first && s[last - 1] == u' ') --last;
    out.clear();
    for (size_t i = first; i < last; ++i) {
        // Any unit of 0x80 or above, such as a full-width digit, fails the whole string.
        if (s[i] >= 0x80) return false;
        out.push_back(static_cast<char>(s[i]));
    }
    return true;
}

bool ParseNumber(const std::u16string& s, double& out) {
    std::string ascii;
    if (!TrimmedAscii(s, ascii) || ascii.empty()) return false;
    const char* first = ascii.data();
    const char* const last = first + ascii.size();
    // One sign at most, then a digit or a point: from_chars alone also reads "inf", "nan"
    // and "infinity", and after a '+' skipped here it would take a '-' as well ("+-5").
    const bool negative = *first == '-';
    if (*first == '+' || *first == '-') ++first;
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.')) return false;
    double value = 0;
    // from_chars also accepts ".5", "5." and "1e3". For example "-.5" skips the sign, reads 0.5
    // and gives -0.5.
    const auto [end, error] = std::from_chars(first, last, value);
    // An out-of-range value returns an error and is refused; trailing text such as "4abc" leaves
    // end short of last.
    if (error != std::errc() || end != last) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace

String String::FromUtf16(std::u16string text) {
    String string;
    // NUL counts as non-ASCII here, so text holding one stays wide. Text gets only one form, which
    // lets operator== compare value_ directly.
    if (ascii::IsAsciiWithoutNul(text)) {
        string.value_ = std::string(text.begin(), text.end());
    } else {
        string.value_ = std::move(text);
    }
    return string;
}

// Nothing is checked here: the caller must have tested IsAscii, or the one-form rule breaks.
String String::FromAscii(std::string bytes) {
    String string;
    string.value_ = std::move(bytes);
    return string;
}

bool String::IsAscii(std::string_view bytes) { return ascii::IsAsciiWithoutNul(bytes); }

std::u16string String::ToUtf16() const {
    if (!isCompact()) return wide();
    const std::string& bytes = compact();
    return std::u16string(bytes.begin(), bytes.end());
}

std::string NumberToString(double value) {
    if (std::isnan(value)) return "NaN";
    // Both +0 and -0 give "0", as ECMAScript does.
    if (value == 0) return "0";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative values recurse once on the magnitude, so the code below sees only positive finite
    // values.
    if (value < 0) return "-" + NumberToString(-value);

    // Shortest round-trip digits in the form d.ddde±x, read as digits and exponent.
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, result.ptr - buffer);
    const size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    const int k = static_cast<int>(digits.size());
    // k is the digit count and n is where the decimal point falls after the first n digits. For
    // example 123.456 is "1.23456e+02", so k is 6 and n is 3.
    const int n = std::atoi(std::string(scientific.substr(e + 1)).c_str()) + 1;

    // Whole numbers: 100 is "1e+02", with k 1 and n 3, so two zeros are appended.
    if (k <= n && n <= 21) return digits + std::string(n - k, '0');
    // The point falls inside the digits: 123.456 becomes "123" + "." + "456".
    if (0 < n && n <= 21) return digits.substr(0, n) + "." + digits.substr(n);
    // Small fractions: 0.000001 is "1e-06", with n -5, giving "0." plus five zeros plus "1". 1e-7
    // has n -6 and falls through.
    if (-6 < n && n <= 0) return "0." + std::string(-n, '0') + digits;
    // Exponent form, with no padding of the exponent: 1e21 (n 22) gives "1e+21", and 1.5e-7 gives
    // "1.5e-7".
    const int exponent = n - 1;
    std::string out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
}

HResult ChangeToString(const Variant& value, std::u16string& out) {
    switch (value.kind()) {
        case Variant::Kind::Empty: out.clear(); return hr::S_OK;
        case Variant::Kind::String: out = value.string().ToUtf16(); return hr::S_OK;
        // Integers use to_string and doubles use NumberToString, so 5 and 5.0 both give "5".
        case Variant::Kind::Int32: out = Widen(std::to_string(value.int32())); return hr::S_OK;
        case Variant::Kind::Double: out = Widen(NumberToString(value.number())); return hr::S_OK;
        case Variant::Kind::Bool: out = value.boolean() ? u"true" : u"false"; return hr::S_OK;
    }
    return hr::DISP_E_TYPEMISMATCH;
}

HResult ChangeToNumber(const Variant& value, double& out) {
    switch (value.kind()) {
        case Variant::Kind::Empty: out = 0; return hr::S_OK;
        case Variant::Kind::String:
            // " 12 " gives 12; "12px" and an all-space string give a type mismatch.
            return ParseNumber(value.string().ToUtf16(), out) ? hr::S_OK : hr::DISP_E_TYPEMISMATCH;
        case Variant::Kind::Int32: out = value.int32(); return hr::S_OK;
        case Variant::Kind::Double: out = value.number(); return hr::S_OK;
        // True is -1, the automation convention for VARIANT_TRUE.
        case Variant::Kind::Bool: out = value.boolean() ? -1 : 0; return hr::S_OK;
    }
    return hr::DISP_E_TYPEMISMATCH;
}

HResult ChangeToBool(const Variant& value, bool& out) {
    switch (value.kind()) {
        case Variant::Kind::Empty: out = false; return hr::S_OK;
        case Variant::Kind::String: {
            std::string ascii;
            const std::u16string text = value.string().ToUtf16();
            if (TrimmedAscii(text, ascii)) {
                // Only A to Z are folded, so "TRUE" and " False " match. Other text is read as a
                // number: "0" is false, "2.5" is true.
                for (char& c : ascii) c = quorvel::ascii::FoldCase(c);
                if (ascii == "true" || ascii == "false") {
                    out = ascii == "true";
                    return hr::S_OK;
                }
            }
            double number = 0;
            if (!ParseNumber(text, number)) return hr::DISP_E_TYPEMISMATCH;
            out = number != 0;
            return hr::S_OK;
        }
        case Variant::Kind::Int32: out = value.int32() != 0; return hr::S_OK;
        case Variant::Kind::Double: out = value.number() != 0; return hr::S_OK;
        case Variant::Kind::Bool: out = value.boolean(); return hr::S_OK;
    }
    return hr::DISP_E_TYPEMISMATCH;
}

}  // namespace quorvel::automation

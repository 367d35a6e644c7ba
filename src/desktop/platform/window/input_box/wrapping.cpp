// The switching of the input box's wrapping: QScintilla is asked to wrap only while some
// line may be too long for the box's width, measured by the widths QScintilla gives the
// characters (see input_box.h for why).
#include <algorithm>
#include <cmath>

#include "desktop/platform/window/input_box/input_box.h"

namespace quorvel::window {

using input_box::EditorPosition;

namespace {

// How far short of the box's width a line is measured to end before it surely fits: the
// caret after its last character, and the rounding of the widths that QScintilla adds up.
constexpr double kFitSlackPixels = 3.0;
// While wrapping, texts up to this size are checked whole after each change, so that
// wrapping stops again once the last long line is gone.
constexpr long kRecheckWholeTextBytes = 256 * 1024;
// QScintilla's tab stops: every eight spaces, and at least two pixels on.
constexpr double kTabStopSpaces = 8.0;
constexpr double kTabMinimumPixels = 2.0;
constexpr double kMarkFramePixels = 4.0;

}  // namespace

void InputBox::MeasureFont(const QFont& font) {
    metrics_ = QFontMetricsF(font, viewport());
    advance_.clear();
    for (std::size_t c = 0; c < asciiAdvance_.size(); ++c) {
        const bool printable = c >= 0x20 && c < 0x7F;  // controls are drawn as wide blobs
        asciiAdvance_[c] =
            printable ? metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c))) : -1.0;
    }
    tabPixels_ = kTabStopSpaces * asciiAdvance_[' '];
    // QScintilla draws a control character or a byte that is not UTF-8 as its name in a box
    // (SOH, ESC, NEL, SGCI, x80: at most four letters, a few pixels of frame): no mark is
    // wider than four W's and the frame.
    markAdvance_ = metrics_.horizontalAdvance(QStringLiteral("WWWW")) + kMarkFramePixels;
}

double InputBox::AvailableWidth() const {
    return contentsRect().width() - 2.0 * kTextMarginPixels - kFitSlackPixels;
}

double InputBox::AdvanceOf(char32_t character) const {
    const auto [known, added] = advance_.try_emplace(character, -1.0);
    if (added) {
        const QChar::Category category = QChar::category(character);
        // The line and paragraph separators are drawn as marked names too.
        const bool drawnAsText =
            character >= 0xA0 && category != QChar::Other_Control &&
            category != QChar::Other_Surrogate && category != QChar::Other_NotAssigned &&
            category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
        if (drawnAsText)
            known->second = metrics_.horizontalAdvance(QString::fromUcs4(&character, 1));
    }
    return known->second;
}

double InputBox::AdvanceAt(std::string_view bytes, std::size_t& i, double width) const {
    // Each row is measured as the sum of its characters' widths, with QScintilla's tab
    // stops: a row that needs shaping across characters is a little off, which the slack
    // of the available width takes up. A character drawn as a marked name, or not known,
    // counts as the widest mark.
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead == '\t') {
        ++i;
        return (std::floor((width + kTabMinimumPixels) / tabPixels_) + 1.0) * tabPixels_;
    }
    if (lead < 0x80) {
        ++i;
        const double advance = asciiAdvance_[lead];
        return width + (advance < 0.0 ? markAdvance_ : advance);
    }
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (size == 0 || lead > 0xF4 || i + size > bytes.size()) {  // not UTF-8
        ++i;
        return width + markAdvance_;
    }
    char32_t character = lead & (0x7F >> size);
    for (std::size_t k = 1; k < size; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return width + markAdvance_;
        }
        character = (character << 6) | (next & 0x3F);
    }
    i += size;
    const double advance = AdvanceOf(character);
    return width + (advance < 0.0 ? markAdvance_ : advance);
}

bool InputBox::MayWrap(EditorPosition from, EditorPosition to) const {
    const EditorPosition length = Length();
    from = std::clamp(from, EditorPosition{0}, length);
    to = std::clamp(to, from, length);
    const EditorPosition start = RowStart(RowOf(from));
    const std::string_view bytes = Bytes(start, RowEnd(RowOf(to)));
    const double available = AvailableWidth();
    double width = 0.0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            width = 0.0;
            ++i;
            continue;
        }
        width = AdvanceAt(bytes, i, width);
        if (width > available) return true;
    }
    return false;
}

void InputBox::UpdateWrapping(bool wholeText) {
    if (!wholeText && changedFrom_ < 0) return;
    const long length = Send(SCI_GETLENGTH);
    bool wrap = wrapping_;
    if (wholeText || (wrapping_ && length <= kRecheckWholeTextBytes)) {
        wrap = MayWrap(EditorPosition{0}, EditorPosition{length});
    } else if (!wrapping_) {
        wrap = MayWrap(EditorPosition{changedFrom_}, EditorPosition{changedTo_});
    }
    changedFrom_ = changedTo_ = -1;
    if (wrap == wrapping_) return;
    wrapping_ = wrap;
    Send(SCI_SETWRAPMODE, wrap ? SC_WRAP_WORD : SC_WRAP_NONE);
}

}  // namespace quorvel::window

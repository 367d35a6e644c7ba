// The input box's soft line breaks: where a paste, a drop, an edit through accessibility or
// a program's write brings a line too long for QScintilla to lay out whole at every
// keystroke, the box breaks it at its width with a lone LF (its own line breaks are all
// CR LF, so a lone LF is never the user's), and keeps its rows within the width as they are
// edited. The box keeps where the soft breaks stand; reading, counting, offsets, copies and
// what a screen reader hears pass over them, so the text is what it would be without them.
#include <algorithm>

#include "desktop/platform/window/input_box.h"

namespace quorvel::window {

namespace {

// Where a line is broken when it must be: after a character that ends a value or a word.
bool BreaksAfter(char c) { return c == ',' || c == ' ' || c == '\t' || c == ';'; }

}  // namespace

const std::vector<long>& InputBox::SoftBreaks() const {
    // QScintilla tells of an insertion before it is made, without its text: the soft breaks
    // it brought are found in the box on the first look after it.
    if (unscannedFrom_ >= 0) {
        const long from = unscannedFrom_;
        unscannedFrom_ = -1;
        const std::string_view bytes = Bytes(from, from + unscannedLength_);
        std::vector<long> brought;
        for (std::size_t i = 0; (i = bytes.find('\n', i)) != std::string_view::npos; ++i) {
            const bool lone =
                i > 0 ? bytes[i - 1] != '\r' : from == 0 || Send(SCI_GETCHARAT, from - 1) != '\r';
            if (lone) brought.push_back(from + static_cast<long>(i));
        }
        if (!brought.empty()) {
            softBreaks_.insert(std::lower_bound(softBreaks_.begin(), softBreaks_.end(), from),
                               brought.begin(), brought.end());
        }
    }
    return softBreaks_;
}

bool InputBox::IsSoftBreak(long position) const {
    const std::vector<long>& breaks = SoftBreaks();
    return std::binary_search(breaks.begin(), breaks.end(), position);
}

long InputBox::SoftBreaksBefore(long position) const {
    const std::vector<long>& breaks = SoftBreaks();
    return std::lower_bound(breaks.begin(), breaks.end(), position) - breaks.begin();
}

void InputBox::NoteInsertion(long position, long length) {
    // The soft breaks behind the insertion move on; those it brings are looked for once it
    // is in place. A lone LF is one with no CR in front.
    SoftBreaks();
    const auto behind = std::lower_bound(softBreaks_.begin(), softBreaks_.end(), position);
    for (auto it = behind; it != softBreaks_.end(); ++it) *it += length;
    unscannedFrom_ = position;
    unscannedLength_ = length;
}

void InputBox::NoteRemoval(long position, long length) {
    SoftBreaks();
    const auto first = std::lower_bound(softBreaks_.begin(), softBreaks_.end(), position);
    const auto last = std::lower_bound(first, softBreaks_.end(), position + length);
    for (auto it = last; it != softBreaks_.end(); ++it) *it -= length;
    softBreaks_.erase(first, last);
}

std::string InputBox::WithoutSoftBreaks(long from, long to) const {
    const std::string_view bytes = Bytes(from, to);
    const std::vector<long>& breaks = SoftBreaks();
    auto next = std::lower_bound(breaks.begin(), breaks.end(), from);
    std::string text;
    text.reserve(bytes.size());
    long copied = from;
    for (; next != breaks.end() && *next < to; ++next) {
        text.append(bytes.substr(copied - from, *next - copied));
        copied = *next + 1;
    }
    text.append(bytes.substr(std::min(copied, to) - from));
    return text;
}

void InputBox::StepOverSoftBreaks(unsigned int message) {
    // Both sides of a soft break are the same place in the text: a key that moves or deletes
    // a character or a word starts from the side it goes away from, so that it does what it
    // would do in the text, not just cross the break.
    if (SoftBreaks().empty()) return;
    const bool selected = Send(SCI_GETSELECTIONEMPTY) == 0;
    long caret = Send(SCI_GETCURRENTPOS);
    switch (message) {
        case SCI_CHARLEFT:
        case SCI_WORDLEFT:
        case SCI_DELETEBACK:
        case SCI_DELWORDLEFT:
            if (selected) return;
            [[fallthrough]];
        case SCI_CHARLEFTEXTEND:
        case SCI_WORDLEFTEXTEND:
            while (caret > 0 && IsSoftBreak(caret - 1)) --caret;
            break;
        case SCI_CHARRIGHT:
        case SCI_WORDRIGHT:
        case SCI_CLEAR:
        case SCI_DELWORDRIGHT:
            if (selected) return;
            [[fallthrough]];
        case SCI_CHARRIGHTEXTEND:
        case SCI_WORDRIGHTEXTEND:
            while (IsSoftBreak(caret)) ++caret;
            break;
        default: return;
    }
    if (caret == Send(SCI_GETCURRENTPOS)) return;
    if (selected) {
        Send(SCI_SETCURRENTPOS, caret);  // the anchor stays
    } else {
        Send(SCI_SETEMPTYSELECTION, caret);
    }
}

bool InputBox::OnBrokenLine(long position) const {
    if (SoftBreaks().empty()) return false;
    const long line = Send(SCI_LINEFROMPOSITION, position);
    return IsSoftBreak(Send(SCI_POSITIONFROMLINE, line) - 1) ||
           IsSoftBreak(Send(SCI_GETLINEENDPOSITION, line));
}

bool InputBox::TypingOverflows(std::string_view typed) const {
    const long caret = Send(SCI_GETCURRENTPOS);
    if (!OnBrokenLine(caret)) return false;
    const long line = Send(SCI_LINEFROMPOSITION, caret);
    const double width =
        WidthOf(Bytes(Send(SCI_POSITIONFROMLINE, line), Send(SCI_GETLINEENDPOSITION, line)));
    return width + WidthOf(typed) > AvailableWidth();
}

void InputBox::RunEdit(unsigned int message) {
    // An edit whose selection crosses a soft break joins rows of a broken line into one,
    // which is broken again at the caret in the same step of undo. (A step of undo begun
    // for nothing would cost the redo history, so a move never begins one.)
    const bool edits = message == SCI_CLEAR || message == SCI_DELETEBACK || message == SCI_CUT ||
                       message == SCI_DELWORDLEFT || message == SCI_DELWORDRIGHT ||
                       message == SCI_DELLINERIGHT;
    StepOverSoftBreaks(message);
    // A line break typed beside a soft break takes its place: the two would show an empty
    // row that is no line of the text.
    if (message == SCI_NEWLINE && !IsReadOnly() && Send(SCI_GETSELECTIONEMPTY) != 0) {
        const long caret = Send(SCI_GETCURRENTPOS);
        if (IsSoftBreak(caret)) {
            Send(SCI_SETSEL, caret + 1, caret);
        } else if (caret > 0 && IsSoftBreak(caret - 1)) {
            Send(SCI_SETSEL, caret - 1, caret);
        }
    }
    const long from = Send(SCI_GETSELECTIONSTART);
    const bool joins = edits && !IsReadOnly() && SelectionCrossesSoftBreak();
    if (joins) Send(SCI_BEGINUNDOACTION);
    Send(message);
    if (joins) {
        KeepBrokenLineInWidth(from);
        Send(SCI_ENDUNDOACTION);
    }
}

bool InputBox::SelectionCrossesSoftBreak() const {
    return SoftBreaksBefore(Send(SCI_GETSELECTIONEND)) >
           SoftBreaksBefore(Send(SCI_GETSELECTIONSTART));
}

void InputBox::KeepBrokenLineInWidth(long typedFrom) {
    // Typing into a broken line that grows past the box's width (or an edit that joins two
    // of its rows) breaks it once more at the caret, or in front of what was typed where
    // the caret is past the width: the rest of the line already fitted, and QScintilla is
    // not made to wrap the whole text for it.
    long caret = Send(SCI_GETCURRENTPOS);
    if (!OnBrokenLine(caret) || !MayWrap(caret, caret)) return;
    const long line = Send(SCI_LINEFROMPOSITION, caret);
    const long start = Send(SCI_POSITIONFROMLINE, line);
    const long end = Send(SCI_GETLINEENDPOSITION, line);
    const double available = AvailableWidth();
    const auto breakAt = [this](long position) {
        SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(position), "\n");
    };
    if (caret < end && WidthOf(Bytes(start, caret)) <= available) {
        breakAt(caret);  // the caret stays in front of it, typing on along the line
        return;
    }
    typedFrom = std::clamp(typedFrom, start, caret);
    if (typedFrom > start) {
        breakAt(typedFrom);
        ++caret;
    }
    const long lineEnd = Send(SCI_GETLINEENDPOSITION, Send(SCI_LINEFROMPOSITION, caret));
    if (caret < lineEnd && MayWrap(caret, caret)) breakAt(caret);
}

std::pair<long, long> InputBox::ReplaceBytes(std::string_view text, long from, long to) {
    WidenOverSoftBreaks(text, from, to);
    std::string broken;
    const std::string_view put = AddSoftBreaks(text, from, to, broken) ? broken : text;
    Send(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(put.size()), put.data());
    return {from, from + static_cast<long>(put.size())};
}

void InputBox::WidenOverSoftBreaks(std::string_view text, long& from, long& to) const {
    constexpr std::string_view kLineBreak = "\r\n";
    if (text.substr(0, 2) == kLineBreak && from > 0 && IsSoftBreak(from - 1)) --from;
    if (text.size() >= 2 && text.substr(text.size() - 2) == kLineBreak && IsSoftBreak(to)) ++to;
}

double InputBox::WidthOf(std::string_view bytes) const {
    double width = 0.0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const double next = AdvanceAt(bytes, i, width);
        width = next < 0.0 ? width + markAdvance_ : next;
    }
    return width;
}

bool InputBox::AddSoftBreaks(std::string_view text, long from, long to, std::string& broken) const {
    const double available = AvailableWidth();
    if (available <= 0.0 || text.empty()) return false;
    // The first line of the text joins the line in front of `from`, its last line the line
    // after `to`; a line that is already broken is kept at the box's width as it grows.
    const long lineOfFrom = Send(SCI_LINEFROMPOSITION, from);
    const long lineOfTo = Send(SCI_LINEFROMPOSITION, to);
    const long lineStart = Send(SCI_POSITIONFROMLINE, lineOfFrom);
    const long lineEnd = Send(SCI_GETLINEENDPOSITION, lineOfTo);
    const std::string_view before = Bytes(lineStart, from);
    const std::string_view after = Bytes(to, lineEnd);
    const bool beforeIsBroken =
        IsSoftBreak(lineStart - 1) || IsSoftBreak(Send(SCI_GETLINEENDPOSITION, lineOfFrom));
    const bool afterIsBroken =
        IsSoftBreak(lineEnd) || IsSoftBreak(Send(SCI_POSITIONFROMLINE, lineOfTo) - 1);

    // A first pass finds whether any line is to be broken: most texts have none, and are
    // not copied.
    const auto mustBreak = [&](std::size_t start, std::size_t end) {
        const bool first = start == 0;
        const bool last = end == text.size();
        const std::size_t joined =
            (end - start) + (first ? before.size() : 0) + (last ? after.size() : 0);
        return joined > kSoftBreakLineBytes || (first && beforeIsBroken) || (last && afterIsBroken);
    };
    bool any = false;
    for (std::size_t start = 0; start < text.size() && !any;) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        any = mustBreak(start, end);
        start = end + 2;
    }
    if (!any) return false;

    broken.clear();
    broken.reserve(text.size() + text.size() / 16);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const bool first = start == 0;
        const bool last = end == text.size();
        if (!mustBreak(start, end)) {
            broken.append(text.substr(start, end - start));
        } else {
            // Characters go on the display line while they fit; the one that does not starts
            // the next, from after the last comma or space on the line where there is one.
            double width = first ? WidthOf(before) : 0.0;
            bool lineHasText = first && !before.empty();
            std::size_t breakAt = std::string::npos;  // in `broken`, after a comma or space
            double widthAtBreak = 0.0;
            std::size_t i = start;
            while (i < end) {
                const std::size_t characterStart = i;
                double next = AdvanceAt(text, i, width);
                if (next < 0.0) next = width + markAdvance_;
                if (next > available && lineHasText) {
                    if (breakAt != std::string::npos && next - widthAtBreak <= available) {
                        broken.insert(breakAt, 1, '\n');
                        next -= widthAtBreak;
                    } else {
                        broken += '\n';
                        next -= width;
                    }
                    breakAt = std::string::npos;
                }
                broken.append(text.substr(characterStart, i - characterStart));
                width = next;
                lineHasText = true;
                if (BreaksAfter(text[characterStart])) {
                    breakAt = broken.size();
                    widthAtBreak = width;
                }
            }
            // The rest of the line behind the text keeps to the box's width too, where it
            // can on a display line of its own.
            if (last && !after.empty() && lineHasText) {
                const double afterWidth = WidthOf(after);
                if (width + afterWidth > available && afterWidth <= available) broken += '\n';
            }
        }
        if (last) break;
        broken.append("\r\n");
        start = end + 2;
    }
    return true;
}

}  // namespace quorvel::window

// The input box's soft breaks and the mapping of its places (soft_breaks.h).
#include "desktop/platform/window/input_box/soft_breaks.h"

#include <algorithm>

namespace quorvel::window::input_box {

// At i == 0 the byte in front comes from `before`, so an LF whose CR ends the previous read still
// counts as a hard break; with before '\r', the bytes "\n" hold no soft break.
bool IsSoftBreakAt(std::string_view bytes, std::size_t i, char before) {
    return bytes[i] == '\n' && (i > 0 ? bytes[i - 1] : before) != '\r';
}

// Whole runs between soft breaks are appended at once, and hard LFs stay inside those runs:
// "a\nb\r\nc" becomes "ab\r\nc".
std::string WithoutSoftBreaks(std::string_view bytes, char before) {
    std::string kept;
    kept.reserve(bytes.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; (i = bytes.find('\n', i)) != std::string_view::npos; ++i) {
        if (!IsSoftBreakAt(bytes, i, before)) continue;
        kept.append(bytes.substr(copied, i - copied));
        copied = i + 1;
    }
    kept.append(bytes.substr(copied));
    return kept;
}

std::string CopiedText(std::string_view bytes, char before) {
    std::string copied;
    copied.reserve(bytes.size());
    std::size_t kept = 0;
    const auto drop = [&](std::size_t at) {
        copied.append(bytes.substr(kept, at - kept));
        kept = at + 1;
    };
    // A soft break is dropped, and for a hard LF the CR in front of it is dropped, so "a\r\nb\nc"
    // becomes "a\nbc"; a hard LF at index 0 has its CR outside the bytes, so nothing is dropped
    // for it.
    for (std::size_t i = 0; (i = bytes.find('\n', i)) != std::string_view::npos; ++i) {
        if (IsSoftBreakAt(bytes, i, before)) {
            drop(i);
        } else if (i > 0) {
            drop(i - 1);  // the CR of a CR LF
        }
    }
    copied.append(bytes.substr(kept));
    return copied;
}

const std::vector<EditorPosition>& SoftBreaks::Positions() const {
    if (unscannedFrom_ < 0) return breaks_;
    const EditorPosition from{unscannedFrom_};
    // Cleared before the scan so that the next call returns the record without reading again; only
    // one insertion is ever waiting.
    unscannedFrom_ = -1;
    const std::string_view before = from.value > 0 ? read_(from - 1, from) : std::string_view();
    const std::string_view bytes = read_(from, from + unscannedLength_);
    const char previous = before.empty() ? '\0' : before.back();
    std::vector<EditorPosition> brought;
    // Every LF is counted, hard ones too, so this is an upper bound on the breaks found.
    brought.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
    for (std::size_t i = 0; (i = bytes.find('\n', i)) != std::string_view::npos; ++i) {
        if (IsSoftBreakAt(bytes, i, previous)) brought.push_back(from + static_cast<long>(i));
    }
    if (!brought.empty()) {
        // NoteInsertion moved every break at or past `from` to `from + length` or later, so the
        // new ones, all inside the inserted bytes, go in at this point without breaking the order.
        breaks_.insert(std::lower_bound(breaks_.begin(), breaks_.end(), from), brought.begin(),
                       brought.end());
    }
    return breaks_;
}

void SoftBreaks::NoteInsertion(EditorPosition at, long length) {
    // Breaks at or past `at` move on by `length`: with breaks {10}, inserting 3 bytes at 10 gives
    // {13}.
    Positions();  // the insertion before this one is looked at first, where it stands now
    const auto behind = std::lower_bound(breaks_.begin(), breaks_.end(), at);
    for (auto it = behind; it != breaks_.end(); ++it) *it = *it + length;
    unscannedFrom_ = at.value;
    unscannedLength_ = length;
}

void SoftBreaks::NoteRemoval(EditorPosition at, long length) {
    Positions();
    // Breaks inside the removed bytes go, and later ones move back: with breaks {5, 12}, removing
    // 4 bytes at 4 gives {8}.
    const auto first = std::lower_bound(breaks_.begin(), breaks_.end(), at);
    const auto last = std::lower_bound(first, breaks_.end(), at + length);
    for (auto it = last; it != breaks_.end(); ++it) *it = *it - length;
    breaks_.erase(first, last);
}

void SoftBreaks::Clear() {
    breaks_.clear();
    // A waiting insertion is forgotten too, so no stale range is read on the next look.
    unscannedFrom_ = -1;
}

bool SoftBreaks::IsAt(EditorPosition position) const {
    const std::vector<EditorPosition>& breaks = Positions();
    return std::binary_search(breaks.begin(), breaks.end(), position);
}

long SoftBreaks::CountBefore(EditorPosition position) const {
    const std::vector<EditorPosition>& breaks = Positions();
    return std::lower_bound(breaks.begin(), breaks.end(), position) - breaks.begin();
}

EditorPosition SoftBreaks::After(EditorPosition position) const {
    while (IsAt(position)) position = position + 1;
    return position;
}

EditorPosition SoftBreaks::Before(EditorPosition position) const {
    while (position.value > 0 && IsAt(position - 1)) position = position - 1;
    return position;
}

std::string SoftBreaks::TextBetween(EditorPosition from, EditorPosition to) const {
    if (to <= from) return {};
    const std::string_view bytes = read_(from, to);
    const std::vector<EditorPosition>& breaks = Positions();
    std::string text;
    text.reserve(bytes.size());
    EditorPosition copied = from;
    // Each break in [from, to) ends a copied run. From 0 to 6 with a break at 3, bytes 0 to 3 and
    // 4 to 6 are kept.
    for (auto next = std::lower_bound(breaks.begin(), breaks.end(), from);
         next != breaks.end() && *next < to; ++next) {
        text.append(bytes.substr(copied - from, *next - copied));
        copied = *next + 1;
    }
    text.append(bytes.substr(std::min(copied, to) - from));
    return text;
}

EditorOffset SoftBreaks::ToEditor(
    TextOffset offset, const std::function<EditorOffset(EditorPosition)>& offsetOf) const {
    // The k-th soft break (from 0) stands at the text's offset offsetOf(it) - k: an offset
    // at or past that lies behind it.
    const std::vector<EditorPosition>& breaks = Positions();
    // low ends as the number of breaks whose text offset is at or before `offset`, and each break
    // adds one editor unit. With a break at editor offset 5 (k = 0), text offset 5 gives low = 1
    // and editor offset 6, while text offset 4 gives 4. The test only ever turns from true to
    // false along the breaks, because each break's offset is at least one past the one before.
    std::size_t low = 0;
    std::size_t high = breaks.size();
    while (low < high) {
        const std::size_t k = low + (high - low) / 2;
        if (offsetOf(breaks[k]).value - static_cast<long>(k) <= offset.value) {
            low = k + 1;
        } else {
            high = k;
        }
    }
    return {offset.value + static_cast<long>(low)};
}

}  // namespace quorvel::window::input_box

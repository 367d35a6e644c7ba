// Planning the rows of a long line (rows.h): greedy, a row at a time, ending a row after the
// last comma or blank that lets the rest of it fit on the next.
#include "desktop/platform/window/input_box/rows.h"

#include <algorithm>

namespace quorvel::window::input_box {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// A row may end after a character that ends a value or a word.
bool RowMayEndAfter(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

// Breaks one line, text[start, end), into rows.
void BreakLine(std::string_view text, std::size_t start, std::size_t end, double available,
               const Advance& advance, std::vector<std::size_t>& breaks) {
    double width = 0.0;
    std::size_t rowStart = start;
    std::size_t lastEnd = std::string_view::npos;  // where the row may end, the last such
    double widthAtLastEnd = 0.0;
    for (std::size_t i = start; i < end;) {
        const std::size_t character = i;
        double next = advance(text, i, width);
        if (next > available && character > rowStart) {
            if (lastEnd != std::string_view::npos && next - widthAtLastEnd <= available) {
                rowStart = lastEnd;
                next -= widthAtLastEnd;
            } else {
                rowStart = character;
                next -= width;
            }
            breaks.push_back(rowStart);
            lastEnd = std::string_view::npos;
        }
        width = next;
        if (RowMayEndAfter(text[character])) {
            lastEnd = i;
            widthAtLastEnd = width;
        }
    }
}

}  // namespace

std::vector<std::size_t> PlanSoftBreaks(const RowsToPlan& rows, std::size_t longLine,
                                        double available, const Advance& advance) {
    std::vector<std::size_t> breaks;
    if (available <= 0.0) return breaks;
    const std::string_view text = rows.text;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(kLineBreak, start);
        if (end == std::string_view::npos) end = text.size();
        const bool first = start == 0;
        const bool last = end == text.size();
        if (end - start > longLine || (first && rows.continuesBrokenLine) ||
            (last && rows.goesOnIntoBrokenLine)) {
            BreakLine(text, start, end, available, advance, breaks);
        }
        if (last) break;
        start = end + kLineBreak.size();
    }
    return breaks;
}

bool MayNeedSoftBreaks(std::size_t before, std::string_view text, std::size_t after,
                       std::size_t longLine) {
    std::size_t lineStart = 0;
    std::size_t inFront = before;
    for (;;) {
        const std::size_t end = text.find(kLineBreak, lineStart);
        if (end == std::string_view::npos)
            return inFront + (text.size() - lineStart) + after > longLine;
        if (inFront + (end - lineStart) > longLine) return true;
        lineStart = end + kLineBreak.size();
        inFront = 0;
    }
}

std::string WithSoftBreaks(std::string_view text, const std::vector<std::size_t>& breaks) {
    std::string broken;
    broken.reserve(text.size() + breaks.size());
    std::size_t copied = 0;
    for (const std::size_t at : breaks) {
        broken.append(text.substr(copied, at - copied));
        broken += '\n';
        copied = at;
    }
    broken.append(text.substr(copied));
    return broken;
}

std::size_t IndexWithSoftBreaks(std::size_t index, const std::vector<std::size_t>& breaks) {
    return index + static_cast<std::size_t>(std::upper_bound(breaks.begin(), breaks.end(), index) -
                                            breaks.begin());
}

}  // namespace quorvel::window::input_box

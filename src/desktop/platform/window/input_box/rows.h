// Planning where a line of the input box is broken into rows of its width, with no Qt and no
// editor: the widths of the characters are passed in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::window::input_box {

// The width of a row up to and with the character at bytes[i], `width` being the width in
// front of it; moves i past the character. A row's width is the sum of its characters'
// widths, but for tabs, which go on to a tab stop.
using Advance = std::function<double(std::string_view bytes, std::size_t& i, double width)>;

// What is to be broken into rows: text with CR LF line breaks and no soft breaks, whose first
// line may go on from rows of the same line in front of it, and whose last line may go on
// into rows behind it.
struct RowsToPlan {
    std::string_view text;
    bool continuesBrokenLine = false;   // the first line has soft breaks in front of it
    bool goesOnIntoBrokenLine = false;  // the last line has soft breaks behind it
};

// Where soft breaks go into `rows.text` (each one in front of the byte at that index, in
// order): every line longer than `longLine` bytes, and a first or last line that is part of a
// line with soft breaks, is broken into rows no wider than `available`. A row ends after a
// comma, semicolon, space or tab where the rest fits on the next row, and otherwise in front
// of the character that does not fit. Empty where no line is to be broken.
std::vector<std::size_t> PlanSoftBreaks(const RowsToPlan& rows, std::size_t longLine,
                                        double available, const Advance& advance);

// Whether text put between `before` and `after` bytes of one row makes a line longer than
// `longLine`: only then, or in a line already broken, are soft breaks planned.
bool MayNeedSoftBreaks(std::size_t before, std::string_view text, std::size_t after,
                       std::size_t longLine);

// The text with soft breaks put in where they were planned.
std::string WithSoftBreaks(std::string_view text, const std::vector<std::size_t>& breaks);

// Where the byte at `index` of the text stands once the soft breaks are in, past a soft
// break in front of it.
std::size_t IndexWithSoftBreaks(std::size_t index, const std::vector<std::size_t>& breaks);

}  // namespace quorvel::window::input_box

// What taking a paste or a drop into the input box needs in memory, reckoned before any of it
// is taken, so that a text the process cannot hold is refused whole instead of running out
// of memory halfway, with the box's text lost.
//
// On the way in the text is made over twice (the rule for text from outside in UTF-16, then
// UTF-8), the editor's buffer grows to hold it while the old one is copied over, its undo
// history keeps a copy, and its indexes of the lines grow. Measured with QScintilla 2.13 on
// Debian 12 (the resident peak of a paste into a box holding one line, against the figure
// before it), the need is about 3 bytes for every byte of UTF-8 and 8 for every line:
//
//   lines        a line        peak       per byte and line
//   1,000,000    "1"           16.4 MB    3 B: 2.9 + 8.1 / 3
//   4,000,000    "1"           66.0 MB    3 B: 2.9 + 8.1 / 3
//   1,000,000    "123456.789"  43.0 MB    12 B: 2.9 + 8.1 / 12
//   1,000,000    "数据"        31.2 MB    8 B: 2.9 + 8.1 / 8
//
// The coefficients below double that, for the address space that Qt's conversions reserve
// beyond what they fill; the text already in the box counts once more, for the buffer it is
// copied out of.
#pragma once

#include <cstdint>

namespace quorvel::window::input_box {

inline constexpr std::uint64_t kPasteNeedPerByte = 6;  // of the text in UTF-8, CR LF breaks
inline constexpr std::uint64_t kPasteNeedPerLine = 16;
inline constexpr std::uint64_t kPasteNeedPerHeldByte = 1;
inline constexpr std::uint64_t kPasteFixedNeed = std::uint64_t{16} << 20;

// The need of a paste of `bytes` bytes of UTF-8 in `lines` lines into a box that holds
// `heldBytes` bytes.
constexpr std::uint64_t PasteMemoryNeed(std::uint64_t bytes, std::uint64_t lines,
                                        std::uint64_t heldBytes) {
    return kPasteFixedNeed + bytes * kPasteNeedPerByte + lines * kPasteNeedPerLine +
           heldBytes * kPasteNeedPerHeldByte;
}

}  // namespace quorvel::window::input_box

// What a screen reader sees of the input box: an editable multi-line text whose content it
// can read and set through Qt's text interfaces (AT-SPI on Linux). QScintilla brings an
// accessible of its own, but it counts the whole text in front of the caret on every change
// and every caret move; this one asks the box, which finds offsets through a line index.
#pragma once

namespace quorvel::window::detail {

// Makes every InputBox answer with the accessible above. Safe to call more than once.
void InstallInputBoxAccessibility();

}  // namespace quorvel::window::detail

// The window's own look, the same on every desktop: the light colours its fixed black
// captions were chosen for, and the default font its fixed layout was measured with. The
// desktop's style still draws the controls; only colours and the default font are ours.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace quorvel::window::detail {

// The character height of the default GUI font, in pixels: the size of the stock font the
// layout was drawn with (9 points at 96 dots per inch). Every caption of the window fits
// its control at this size, and the count label's caption takes two lines of its height.
inline constexpr int kDefaultFontPixelHeight = 12;

// The classic light button face, RGB 240, 240, 240: the window's background and the fill
// of its labels.
QColor ButtonFace();

// The window's palette: the button face for the background and the buttons, black text,
// white boxes, and the shades and selection colours that go with them. A dark desktop
// palette would leave the black captions unreadable on a dark face, or make dark buttons
// beside light boxes; the window keeps its light look instead.
QPalette WindowPalette();

// The default GUI font: the desktop's family at kDefaultFontPixelHeight pixels, whatever
// size the desktop asks for. Display scaling (QT_SCALE_FACTOR, a HiDPI screen) still
// scales it with the rest of the window, since Qt's pixels are the layout's pixels.
QFont DefaultGuiFont();

// Gives a window, box or menu the window's own look: WindowPalette and DefaultGuiFont, which
// its controls inherit. Every window and menu the program opens has it, so that a message
// box or a context menu never turns dark beside the light window.
void ApplyWindowLook(QWidget& widget);

}  // namespace quorvel::window::detail

// The window's own colours and default font (see look.h).
#include "desktop/platform/window/look.h"

#include <QApplication>
#include <QWidget>

namespace quorvel::window::detail {

QColor ButtonFace() { return {240, 240, 240}; }

QPalette WindowPalette() {
    // Qt derives black text, a white base and the 3-D shades (light, mid, dark, shadow)
    // from a light button colour; the selection and the placeholder are set beside them.
    // Roles not set here (tool tips, links) come from the desktop: the window shows none.
    QPalette palette(ButtonFace());
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0, 120, 215));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, QColor(247, 247, 247));
        palette.setColor(group, QPalette::PlaceholderText, QColor(109, 109, 109));
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(204, 204, 204));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(109, 109, 109));
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(160, 160, 160));
    return palette;
}

void ApplyWindowLook(QWidget& widget) {
    widget.setPalette(WindowPalette());
    widget.setFont(DefaultGuiFont());
}

QFont DefaultGuiFont() {
    QFont font = QApplication::font();
    font.setPixelSize(kDefaultFontPixelHeight);
    return font;
}

}  // namespace quorvel::window::detail

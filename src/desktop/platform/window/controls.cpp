// Making the controls. Labels are plain text on the button-face colour; the edit boxes are
// black on white whatever the style says, read-only ones included; push buttons share one
// font of a given pixel height and are never default buttons. Labels and edit boxes keep
// the window's default font (look.h). The input box is the layer's own (input_box.h).
#include "desktop/platform/window/controls.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "core/platform/codepage/codepage.h"
#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/look.h"
#include "desktop/platform/window/qt_text.h"
#include "desktop/platform/window/read_out_box.h"

namespace quorvel::window::detail {

namespace {

void PaintBlackOnWhite(QWidget* box) {
    QPalette palette = box->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    box->setPalette(palette);
}

QWidget* CreateLabel(const ControlDefinition& definition, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, ButtonFace());
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    label->setPalette(palette);
    label->setMargin(0);
    label->setIndent(0);
    switch (definition.labelLayout) {
        case LabelLayout::RightAlignedSingleLine:
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setWordWrap(false);
            break;
        case LabelLayout::TopLeftWrapped:
            // Qt breaks lines by the Unicode rules, so CJK text wraps between characters.
            // A QLabel paints only inside its own rectangle: lines below it are cut off.
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            break;
    }
    // Its room first: the caption is fitted to it.
    label->setGeometry(definition.left, definition.top, definition.width, definition.height);
    SetLabelCaption(*label, QStringFromUtf8(definition.text));
    return label;
}

}  // namespace

void SetLabelCaption(QLabel& label, const QString& caption) {
    label.setText(caption);
    if (!label.wordWrap()) return;
    label.setFont(QFont());  // the window's font, inherited, unless it does not fit
    QFont font = label.font();
    const QRect room = label.contentsRect();
    const auto fits = [&](const QFont& tried) {
        const QRect needed = QFontMetrics(tried).boundingRect(
            QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
            caption);
        return needed.height() <= room.height() && needed.width() <= room.width();
    };
    if (fits(font)) return;
    constexpr int kSmallestPixels = 6;
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (fits(font)) break;
    }
    label.setFont(font);
}

namespace {

QWidget* CreatePushButton(const ControlDefinition& definition, int fontPixelHeight,
                          QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    QFont font = QApplication::font();  // the platform's family, only the size is ours
    font.setPixelSize(fontPixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    button->setFont(font);
    button->setText(ButtonCaption(QStringFromUtf8(definition.text)));
    return button;
}

QWidget* CreateInputBox(const ControlDefinition& definition, QWidget* parent) {
    // Wraps long lines at its width and has no scroll bars (see input_box.h); the form moves
    // the focus on Tab, so no tab is ever typed.
    auto* box = new InputBox(parent);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PaintBlackOnWhite(box);
    box->WriteText(codepage::GbkFromUtf8(definition.text));
    return box;
}

QWidget* CreateReadOutBox(const ControlDefinition& definition, QWidget* parent) {
    auto* box = new ReadOutBox(parent);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setFrame(true);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PaintBlackOnWhite(box);
    box->SetValue(QStringFromUtf8(definition.text));
    return box;
}

}  // namespace

QWidget* CreateControl(const ControlDefinition& definition, int buttonFontPixelHeight,
                       QWidget* parent) {
    QWidget* control = nullptr;
    switch (definition.kind) {
        case ControlKind::Label: control = CreateLabel(definition, parent); break;
        case ControlKind::PushButton:
            control = CreatePushButton(definition, buttonFontPixelHeight, parent);
            break;
        case ControlKind::InputBox: control = CreateInputBox(definition, parent); break;
        case ControlKind::ReadOutBox: control = CreateReadOutBox(definition, parent); break;
    }
    Q_ASSERT(control);
    control->setObjectName(QStringFromUtf8(definition.name));
    if (!definition.accessibleName.empty()) {
        control->setAccessibleName(QStringFromUtf8(definition.accessibleName));
    }
    control->setGeometry(definition.left, definition.top, definition.width, definition.height);
    return control;
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return false;
        case ControlKind::PushButton:
        case ControlKind::InputBox:
        case ControlKind::ReadOutBox: return true;
    }
    Q_UNREACHABLE();
}

QString ButtonCaption(const QString& text) {
    QString caption = text;
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

QString TextOfButtonCaption(const QString& caption) {
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

}  // namespace quorvel::window::detail

// The input box's context menu: Qt's own entries in Qt's own words, so that Qt's
// translations give it in the user's language as for Qt's text boxes.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QStyleHints>

#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/look.h"

namespace quorvel::window {

namespace {

// What Qt's own context menus append to an entry: its shortcut, where the desktop shows them.
QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
    if (!QGuiApplication::styleHints()->showShortcutsInContextMenus()) return text;
    return text + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
}

}  // namespace

void InputBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu* InputBox::CreateContextMenu() {
    // Qt's own words in Qt's own contexts, so that Qt's translations (qtbase_xx.qm) give
    // the menu in the user's language, as they do for Qt's text boxes.
    auto* menu = new QMenu(this);
    detail::ApplyWindowLook(*menu);
    const bool editable = !IsReadOnly();
    const bool selected = HasSelection();
    const auto add = [this, menu](const char* text, const char* icon, bool enabled,
                                  void (InputBox::*edit)()) {
        QAction* action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", text));
        action->setObjectName(QString::fromLatin1(icon));
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, edit] { (this->*edit)(); });
        return action;
    };
    const auto shortcut = [](QAction* action, QKeySequence::StandardKey key) {
        action->setText(WithShortcut(action->text(), key));
    };
    shortcut(add("&Undo", "edit-undo", editable && CanUndo(), &InputBox::Undo), QKeySequence::Undo);
    shortcut(add("&Redo", "edit-redo", editable && CanRedo(), &InputBox::Redo), QKeySequence::Redo);
    menu->addSeparator();
    shortcut(add("Cu&t", "edit-cut", editable && selected, &InputBox::CutSelection),
             QKeySequence::Cut);
    shortcut(add("&Copy", "edit-copy", selected, &InputBox::CopySelection), QKeySequence::Copy);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    shortcut(add("&Paste", "edit-paste", editable && clipboard && canInsertFromMimeData(clipboard),
                 &InputBox::Paste),
             QKeySequence::Paste);
    add("Delete", "edit-delete", editable && selected, &InputBox::DeleteSelection);
    menu->addSeparator();
    shortcut(add("Select All", "select-all", Send(SCI_GETLENGTH) > 0, &InputBox::SelectAll),
             QKeySequence::SelectAll);
    return menu;
}

}  // namespace quorvel::window

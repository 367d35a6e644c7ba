// Answers the application's message boxes in a test, as a person pressing OK would, and
// keeps what each box said.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace quorvel::testing {

struct SeenMessageBox {
    QString title;
    QString text;
    QStringList buttons;      // "OK" for the standard OK button, whatever it reads
    QStringList buttonTexts;  // what the buttons read, without mnemonic marks
    bool applicationModal;
    bool hasParent;
    QImage textPicture;  // the box's text as it is drawn, on the box's face
};

class MessageBoxWatcher : public QObject {
public:
    MessageBoxWatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, &MessageBoxWatcher::Answer);
        timer_.start();
    }

    QList<SeenMessageBox> seen;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QStringList buttons;
        QStringList buttonTexts;
        for (QAbstractButton* button : box->buttons()) {
            const bool ok = box->standardButton(button) == QMessageBox::Ok;
            buttons << (ok ? QStringLiteral("OK") : button->text());
            buttonTexts << QString(button->text()).remove(u'&');
        }
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen.append({box->windowTitle(), box->text(), buttons, buttonTexts,
                     box->windowModality() == Qt::ApplicationModal, box->parent() != nullptr,
                     label ? label->grab().toImage() : QImage()});
        box->button(QMessageBox::Ok)->click();
    }

    QTimer timer_;
};

}  // namespace quorvel::testing

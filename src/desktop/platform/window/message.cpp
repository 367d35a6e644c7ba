// ShowMessage: Qt's information box, with no parent and modal to the whole application.
// The box lives on the stack of this call and is gone when it returns.
#include <unistd.h>

#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/messages.h"
#include "desktop/platform/window/look.h"
#include "desktop/platform/window/qt_text.h"
#include "desktop/platform/window/window.h"

namespace quorvel::window {

namespace {

void ShowBox(const QString& text) {
    QMessageBox box(QMessageBox::Information, detail::QStringFromUtf8(messages::kMessageCaption),
                    text, QMessageBox::Ok);
    detail::ApplyWindowLook(box);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void ShowMessage(const Text& text) { ShowBox(detail::QStringFromText(text)); }

void EndOutOfMemory() noexcept {
    // Written without allocating: the line must get out even if memory is still short.
    std::fputs(program_invocation_short_name, stderr);
    std::fputs(": ", stderr);
    std::fwrite(messages::kOutOfMemory.data(), 1, messages::kOutOfMemory.size(), stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    try {
        ShowBox(detail::QStringFromUtf8(messages::kOutOfMemory));
    } catch (...) {
        // The line on standard error has said it.
    }
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace quorvel::window

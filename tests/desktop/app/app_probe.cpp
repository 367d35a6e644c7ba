// The whole program, started the way main() starts it, with a chosen script engine and a
// stand-in for the person at the screen: it answers message boxes with OK (noting what the
// button reads), closes the main window with Escape once it is shown, and writes what it saw
// to standard output, together with every OLE and COM initialise and uninitialise of the UI
// thread, and which of its standard descriptors are /dev/null when the window shows.
//
// Usage: app_probe <no-engine | refusing-engine | real-engine | small-address-space>
// small-address-space: the real engine under an address-space limit 2 GiB above what the
// probe has mapped, too small for the engine to start; figures in messages read N.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "core/platform/automation/apartment.h"
#include "core/platform/memory/memory_room.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/platform/streams/standard_streams.h"
#include "desktop/app/program.h"
#include "fake_engine.h"

namespace {

using namespace quorvel;

bool g_figuresAsN = false;

// The trace goes to standard output, or to the descriptor QUORVEL_PROBE_TRACE_FD names (for
// a start with standard output closed).
void Say(const QString& line) {
    static const int fd = qEnvironmentVariableIsSet("QUORVEL_PROBE_TRACE_FD")
                              ? qEnvironmentVariableIntValue("QUORVEL_PROBE_TRACE_FD")
                              : STDOUT_FILENO;
    const QByteArray bytes = (line + "\n").toUtf8();
    if (::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) < 0) return;
}

// The standard descriptors that are /dev/null, as the window shows.
QString NullDescriptors() {
    QString said;
    for (int fd = 0; fd <= 2; ++fd) {
        if (QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget() == "/dev/null")
            said += QStringLiteral(" (descriptor %1 is /dev/null)").arg(fd);
    }
    return said;
}

class Person : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !widget || !widget->isWindow()) return false;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            QString text = box->text();
            if (g_figuresAsN) text.replace(QRegularExpression("[0-9]+"), "N");
            Say("message: " + box->windowTitle() + " " + text + " [" +
                box->button(QMessageBox::Ok)->text().remove(u'&') + "]");
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        } else {
            Say("shown: " + widget->windowTitle() + NullDescriptors());
            QTimer::singleShot(0, widget, [widget] {
                QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
            });
        }
        return false;
    }
};

void ComeToTheScreen() {
    auto* person = new Person();  // owned by the application object
    person->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(person);
}

const char* EventName(automation::ApartmentEvent event) {
    switch (event) {
        case automation::ApartmentEvent::OleInitialize: return "OleInitialize";
        case automation::ApartmentEvent::CoInitialize: return "CoInitialize";
        case automation::ApartmentEvent::CoUninitialize: return "CoUninitialize";
        case automation::ApartmentEvent::OleUninitialize: return "OleUninitialize";
    }
    return "?";
}

automation::ObjectRegistry RegistryFor(const char* mode) {
    if (std::strcmp(mode, "real-engine") == 0 || std::strcmp(mode, "small-address-space") == 0)
        return scriptcontrol::StandardRegistry();
    if (std::strcmp(mode, "refusing-engine") == 0) {
        auto engine = std::make_shared<testing::FakeEngine>();
        engine->invokeResult = automation::hr::DISP_E_EXCEPTION;
        return testing::RegistryWith(engine);
    }
    return automation::ObjectRegistry();
}

}  // namespace

int main(int argc, char** argv) {
    if (!streams::OpenClosedStandardDescriptors()) return 4;  // as main() does, first
    if (argc != 2) return 2;
    automation::SetApartmentObserver([](automation::ApartmentEvent e) { Say(EventName(e)); });
    qAddPreRoutine(ComeToTheScreen);
    const automation::ObjectRegistry registry = RegistryFor(argv[1]);
    if (std::strcmp(argv[1], "small-address-space") == 0) {
        g_figuresAsN = true;
        const rlim_t limit = memory::MappedBytes() + (rlim_t{2} << 30);
        const struct rlimit small = {limit, limit};
        if (setrlimit(RLIMIT_AS, &small) != 0) return 3;
    }
    int qtArgc = 1;
    const int exitCode = app::RunProgram(qtArgc, argv, registry);
    Say("message loop ended");
    app::EndProgram(exitCode);
}

// The test window of the window layer's tests and the input box's: a small window with
// controls of every kind and handlers that record what reaches them. Keys go through the
// window like a user's (QTest on the QWindow), so the form's key filter sees them as it
// would in use.
#pragma once
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/codepage/codepage.h"
#include "core/text/text.h"
#include "desktop/platform/window/application.h"
#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/qt_text.h"
#include "desktop/platform/window/qt_translation.h"
#include "desktop/platform/window/window.h"
#include "offscreen_messages.h"

using quorvel::window::Binding;
using quorvel::window::BuildWindow;
using quorvel::window::ControlId;
using quorvel::window::ControlKind;
using quorvel::window::Event;
using quorvel::window::InputBox;
using quorvel::window::LabelLayout;
using quorvel::window::Text;
using quorvel::window::Window;
using quorvel::window::WindowDefinition;
namespace detail = quorvel::window::detail;

namespace window_test {

constexpr ControlId kWindow = 900;
constexpr ControlId kCountLabel = 901;
constexpr ControlId kKeypad = 902;
constexpr ControlId kClear = 903;
constexpr ControlId kAmpersandLabel = 904;
constexpr ControlId kMeanLabel = 905;
constexpr ControlId kReadOutB = 906;  // no handler bound
constexpr ControlId kReadOutA = 907;
constexpr ControlId kInput = 908;
constexpr ControlId kCompute = 909;

inline const WindowDefinition& TestDefinition() {
    static const WindowDefinition definition{
        kWindow,
        "测试窗口",
        284,
        258,
        24,
        {
            {"标签_计数", kCountLabel, ControlKind::Label, 8, 184, 80, 40, "当前待计算数有：0 个",
             LabelLayout::TopLeftWrapped},
            {"按钮_键盘", kKeypad, ControlKind::PushButton, 90, 184, 181, 40, "打开小键盘"},
            {"按钮_清空", kClear, ControlKind::PushButton, 90, 136, 88, 40, "清 空"},
            {"标签_符号", kAmpersandLabel, ControlKind::Label, 94, 73, 74, 24, "R&D"},
            {"标签_平均", kMeanLabel, ControlKind::Label, 94, 41, 74, 24, "平均数",
             LabelLayout::RightAlignedSingleLine, "平均数标签"},
            {"编辑框_乙", kReadOutB, ControlKind::ReadOutBox, 176, 41, 93, 24, ""},
            {"编辑框_甲", kReadOutA, ControlKind::ReadOutBox, 176, 10, 93, 24, "",
             LabelLayout::RightAlignedSingleLine, "读数甲"},
            {"编辑框1", kInput, ControlKind::InputBox, 3, 6, 84, 170, "",
             LabelLayout::RightAlignedSingleLine, "待计算数据"},
            {"按钮_计算", kCompute, ControlKind::PushButton, 183, 136, 88, 40, "计 算"},
        }};
    return definition;
}

// The focus order: the focusable controls, last defined first.
inline const std::vector<ControlId> kFocusOrder = {kCompute,  kInput, kReadOutA,
                                                   kReadOutB, kClear, kKeypad};

inline std::string NameOf(ControlId id) {
    for (const auto& control : TestDefinition().controls) {
        if (control.id == id) return std::string(control.name);
    }
    return {};
}

// The classic light button face, the window's background whatever the desktop's palette.
inline const QColor kButtonFace(240, 240, 240);

// The default font of labels and boxes: the desktop's family at the fixed pixel size the
// layout was made for.
inline QFont DefaultGuiFont() {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

inline Text Gbk(const char* utf8) { return quorvel::codepage::GbkFromUtf8(utf8); }

inline QByteArray Bytes(const Text& text) { return QByteArray::fromStdString(text); }

// What the handlers saw. Optional extra actions let a test make a handler do more.
struct Recorder {
    Window* window = nullptr;
    std::vector<std::string> log;
    std::vector<Text> inputSeen;            // the input box as read inside each of its TextChanged
    std::vector<std::size_t> inputCounted;  // and its lines as counted there
    bool visibleDuringCreated = true;
    std::function<void()> onCreated;
    std::function<void()> onClear;
};

inline std::vector<Binding> Bindings(Recorder* r) {
    return {
        {kWindow, Event::Created,
         [r] {
             r->log.push_back("created");
             r->visibleDuringCreated = r->window->Widget()->isVisible();
             if (r->onCreated) r->onCreated();
         }},
        {kInput, Event::TextChanged,
         [r] {
             r->log.push_back("changed:input");
             r->inputSeen.push_back(r->window->ReadText(kInput));
             r->inputCounted.push_back(r->window->CountLines(kInput));
         }},
        {kReadOutA, Event::TextChanged, [r] { r->log.push_back("changed:readoutA"); }},
        {kCompute, Event::Clicked, [r] { r->log.push_back("clicked:compute"); }},
        {kKeypad, Event::Clicked, [r] { r->log.push_back("clicked:keypad"); }},
        {kClear, Event::Clicked,
         [r] {
             r->log.push_back("clicked:clear");
             if (r->onClear) r->onClear();
             r->log.push_back("clicked:clear:end");
         }},
    };
}

using Log = std::vector<std::string>;

inline QString LogText(const Log& log) {
    QStringList items;
    for (const std::string& item : log) items << QString::fromStdString(item);
    return items.join(QLatin1String(", "));
}

// Counts the Show events of an object, to prove a window was never shown.
class ShowCounter : public QObject {
public:
    using QObject::QObject;
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// The offscreen platform cannot pass a fixed size on to a window system and says so each
// time a window is created; that one message is dropped, every other goes to Qt Test.
inline void FlushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- What is drawn ------------------------------------------------------------------------

inline QImage Drawn(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Inside the frame of a box, clear of the focus frame a style may draw on it.
inline QRect Inside(const QWidget* box) { return box->rect().adjusted(2, 2, -2, -2); }

// Pixels in a colour: the selection's background. Text, frames and the base are grey.
inline int ColouredPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            if (colour.hsvSaturation() > 80 && colour.value() > 60) ++count;
        }
    }
    return count;
}

inline bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

// The columns that hold some dark pixel: how far text reaches.
inline std::vector<int> InkColumns(const QImage& image, const QRect& area) {
    std::vector<int> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (IsInk(image.pixel(x, y))) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// The columns where a vertical line of at least minimumHeight pixels is dark in one image and
// light in the other: a caret drawn in one and not in the other.
inline std::vector<int> CaretColumns(const QImage& with, const QImage& without, const QRect& area,
                                     int minimumHeight) {
    std::vector<int> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        int run = 0, longest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const bool added = IsInk(with.pixel(x, y)) && qGray(without.pixel(x, y)) > 200;
            run = added ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= minimumHeight) columns.push_back(x);
    }
    return columns;
}

// Holds the caret still for a test: a flash time of zero is a caret that does not blink.
class SteadyCaret {
public:
    SteadyCaret() : flash_(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
    ~SteadyCaret() { QApplication::setCursorFlashTime(flash_); }
    SteadyCaret(const SteadyCaret&) = delete;
    SteadyCaret& operator=(const SteadyCaret&) = delete;

protected:
    int flash_;
};

// --- Probes of the input box's rows --------------------------------------------------------

// Whether every row that is too long for the box's width is wrapped: every row measured as
// QScintilla measures it for drawing.
inline bool LongLinesWrap(const InputBox& box) {
    if (box.SendScintilla(InputBox::SCI_GETWRAPMODE) != InputBox::SC_WRAP_NONE) return true;
    const double width = box.contentsRect().width() -
                         box.SendScintilla(InputBox::SCI_GETMARGINLEFT) -
                         box.SendScintilla(InputBox::SCI_GETMARGINRIGHT);
    const long rows = box.SendScintilla(InputBox::SCI_GETLINECOUNT);
    for (long row = 0; row < rows; ++row) {
        const long start = box.SendScintilla(InputBox::SCI_POSITIONFROMLINE, row);
        const long end = box.SendScintilla(InputBox::SCI_GETLINEENDPOSITION, row);
        const auto* bytes = reinterpret_cast<const char*>(
            box.SendScintilla(InputBox::SCI_GETRANGEPOINTER, start, end - start));
        const std::string text(bytes, static_cast<std::size_t>(end - start));
        if (box.SendScintilla(InputBox::SCI_TEXTWIDTH, uintptr_t{InputBox::STYLE_DEFAULT},
                              text.c_str()) > width) {
            return false;
        }
    }
    return true;
}

// How many rows on screen a line of the editor takes, once laid out at the box's width.
inline int DisplayLinesOf(InputBox& box, int line) {
    box.SendScintilla(InputBox::SCI_ENSUREVISIBLE, line);  // wraps the text as far as the line
    return static_cast<int>(box.SendScintilla(InputBox::SCI_WRAPCOUNT, line));
}

// The window, built afresh for each test, and how a user reaches it.
class WindowFixture : public QObject {
protected:
    void InitTestCase() {
        messageFilter_ = std::make_unique<quorvel::testing::OffscreenSizeHintMessageFilter>();
    }
    void CleanupTestCase() { messageFilter_.reset(); }
    void Init() { rec_ = std::make_unique<Recorder>(); }
    void Cleanup() {
        window_.reset();
        rec_.reset();
        FlushDeferredDeletes();
        QApplication::clipboard()->clear();
    }

protected:
    std::unique_ptr<quorvel::testing::OffscreenSizeHintMessageFilter> messageFilter_;
    std::unique_ptr<Recorder> rec_;
    std::unique_ptr<Window> window_;

    void Open() {
        window_ = BuildWindow(TestDefinition(), Bindings(rec_.get()),
                              [this](Window& window) { rec_->window = &window; });
    }

    // Builds the window and waits until it is active, so that keys reach the focus.
    bool OpenActive() {
        Open();
        return window_->IsOpen() && QTest::qWaitForWindowActive(window_->Widget());
    }

    QWidget* Widget(ControlId id) const { return window_->Control(id); }
    InputBox* Input() const { return qobject_cast<InputBox*>(Widget(kInput)); }

    // A key pressed as the user would: through the window to whatever has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window_->Widget()->windowHandle(), key, modifiers);
    }

    // Typed into the input box, key by key: '\n' is Return, '\b' Backspace.
    void Type(const QString& keys) {
        for (const QChar c : keys) {
            if (c == u'\n') {
                Press(Qt::Key_Return);
            } else if (c == u'\b') {
                Press(Qt::Key_Backspace);
            } else {
                QTest::keyClicks(Input(), QString(c));
            }
        }
    }

    void Focus(ControlId id) {
        Widget(id)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), Widget(id));
    }

    // Another window of the application comes to the front, and goes again.
    void ActivateAnother(QWidget& other) {
        other.setWindowTitle(QStringLiteral("other"));
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window_->Widget()->isActiveWindow());
    }

    void ActivateAgain() {
        window_->Widget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_->Widget()));
    }

    // What a box shows of its text: the input box draws it in its viewport.
    QWidget* Surface(ControlId id) const { return id == kInput ? Input()->viewport() : Widget(id); }
    QRect SurfaceInside(ControlId id) const {
        return id == kInput ? Surface(id)->rect() : Inside(Widget(id));
    }

    // The selection of either kind of box, as offsets from the start.
    std::pair<int, int> SelectionOf(ControlId id) const {
        if (id == kInput) return Input()->SelectionOffsets();
        const auto* box = qobject_cast<QLineEdit*>(Widget(id));
        return {box->selectionStart(), box->selectionStart() + box->selectionLength()};
    }

    // Values joined by commas into one line of some 9,000 bytes, a Chinese character now and
    // then: longer than the box leaves to its editor's wrapping.
    static QString LongLine() {
        QStringList values;
        for (int i = 0; i < 1200; ++i) {
            values << QString::number(i * 37 % 1000) + u'.' + QString::number(i % 97) +
                          (i % 40 == 0 ? QStringLiteral("数") : QString());
        }
        return values.join(u',');
    }

    // The box's bytes as its editor holds them, soft breaks and all.
    QByteArray RawInput() const {
        const long length = Input()->SendScintilla(InputBox::SCI_GETLENGTH);
        const auto* bytes = reinterpret_cast<const char*>(
            Input()->SendScintilla(InputBox::SCI_GETRANGEPOINTER, 0, length));
        return QByteArray(bytes, length);
    }

    // Where the editor holds a lone LF: a soft break, no part of the text.
    QList<long> SoftBreaksHeld() const {
        const QByteArray raw = RawInput();
        QList<long> breaks;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) breaks << i;
        }
        return breaks;
    }

    // Every display line within the box's width, without the editor's own wrapping, which
    // would lay out the whole text.
    void VerifyEveryLineFitsUnwrapped() {
        QCOMPARE(Input()->SendScintilla(InputBox::SCI_GETWRAPMODE), long{InputBox::SC_WRAP_NONE});
        QVERIFY(LongLinesWrap(*Input()));
    }

    void PutIn(const QString& how, const QString& text) {
        if (how == "paste") {
            QApplication::clipboard()->setText(text);
            Press(Qt::Key_V, Qt::ControlModifier);
        } else if (how == "drop") {
            QMimeData mime;
            mime.setText(text);
            const QPoint at(10, 10);
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Input()->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Input()->viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Input()->viewport(), &drop);
            QVERIFY(drop.isAccepted());
        } else if (how == "commit") {  // by an input method, all at once
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(Input(), &commit);
        } else {
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Input());
            QVERIFY(box && box->editableTextInterface() && box->textInterface());
            const int at = box->textInterface()->cursorPosition();
            box->editableTextInterface()->insertText(at, text);
        }
    }
};

}  // namespace window_test

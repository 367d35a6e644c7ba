// The main window driven as a person drives it: keys and clicks on the real widgets.
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>
#include <random>

#include "core/messages.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/memory/memory_room.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/calculation.h"
#include "core/text/batch_replace.h"
#include "core/text/outside_text.h"
#include "desktop/platform/window/input_box/input_box.h"
#include "desktop/platform/window/qt_translation.h"
#include "desktop/ui/main_window.h"
#include "message_box_watcher.h"
#include "offscreen_messages.h"
#include "pixels.h"

using namespace quorvel;
namespace id = ui::id;

namespace {

// The real engine, which notes the cursor the program shows while its calculation runs and
// can be told to fail the calculation as the engine does.
class CursorWatchingEngine final : public scriptcontrol::ScriptControl {
public:
    // Only the calculation call is intercepted: for it, the cursor then in force is recorded
    // first, and the call is either handed on to the real engine or answered with the chosen
    // failure. Every other call passes straight through, so the calculation script can still be
    // loaded and run through this engine.
    automation::HResult Invoke(automation::DispId id, automation::InvokeKind kind,
                               const std::vector<automation::Variant>& arguments,
                               automation::Variant& result) override {
        // A call counts as the calculation when its first argument is the string "calculate"; an
        // empty argument list can never be one.
        const bool calculation = !arguments.empty() &&
                                 arguments.front() == automation::Variant::FromString(u"calculate");
        if (!calculation) return ScriptControl::Invoke(id, kind, arguments, result);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // No override cursor gives -1. Otherwise the recorded value is the cursor's shape,
        // compared in the test with int(Qt::WaitCursor).
        cursorWhileCalculating = cursor ? cursor->shape() : -1;
        // With the default S_OK the real engine computes as usual. With any failing HResult the
        // engine is never run, and the window gets that failure just as it would from the real
        // engine.
        if (automation::Succeeded(failure))
            return ScriptControl::Invoke(id, kind, arguments, result);
        return failure;
    }

    // The value is overwritten on each calculation call, so after several calls it holds the
    // cursor of the last one.
    int cursorWhileCalculating = -2;  // -1: none over the program's own; -2: no calculation
    // The test sets this after the host has built the engine, and before the compute button is
    // clicked.
    automation::HResult failure = automation::hr::S_OK;
};

}  // namespace

// Tests that drive the program's real main window through its widgets. initTestCase builds one
// script host that every test shares. init opens a fresh window on that host before each test, and
// cleanup destroys it, so no state carries over from one test to the next except the host.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test: the translation comes first, and then the host that every window
    // of the run uses.
    void initTestCase();
    void init();
    void cleanup();

    void windowIsBuiltFromItsTable();
    void controlTable_data();
    void controlTable();
    void createdRunsOnceBeforeTheWindowIsShown();
    void compute_data();
    void compute();
    void emptyInputIsRefusedWithAMessage();
    void whatCannotFitInMemoryIsRefusedWithAMessage();
    void secondComputationOverwritesTheFirst();
    void waitCursorOnlyWhileALongCalculationRuns_data();
    void waitCursorOnlyWhileALongCalculationRuns();
    void countLabel_data();
    void countLabel();
    void pasteCountsThePastedLines();
    void aLineOfAMegabyteShowsBrokenAtTheBoxWidth_data();
    void aLineOfAMegabyteShowsBrokenAtTheBoxWidth();
    void windowAndCommandLineGiveTheSameFields_data();
    void windowAndCommandLineGiveTheSameFields();
    void generatedPastesReadAsTheCommandLineReadsThem_data();
    void generatedPastesReadAsTheCommandLineReadsThem();
    void screenReaderReadsAndSetsTheInput();
    void readOutsStayTheProgramsThroughAccessibility();
    void clearEmptiesEverything();
    void focusOrder();
    void tabInTheInputBoxMovesOn();
    void enterOnlyInTheInputBox();
    void escapeClosesFromTheInputBox();
    void keypadStartsOsk();
    void keypadStaysSilentWhenNothingStarts();
    void everyCharacterHasAGlyph();
    void contextMenusSpeakChinese();
    void captionsFitWhateverTheDesktopFont_data();
    void captionsFitWhateverTheDesktopFont();
    void captionsStayLegibleUnderAnyPalette_data();
    void captionsStayLegibleUnderAnyPalette();

private:
    void OpenWindow();
    // Looks up a control by the id the program's window table gives it. Every helper below reaches
    // widgets through this.
    QWidget* Control(window::ControlId control) const { return main_->window()->Control(control); }
    window::InputBox* Input() const {
        return qobject_cast<window::InputBox*>(Control(id::kInputBox));
    }
    // Reads what a control shows, whatever kind of widget it is.
    QString Text(window::ControlId control) const;
    QStringList ReadOuts() const;
    // Unlike the fixture's Type, keys go straight to the input box widget rather than through the
    // window.
    void Type(const QString& lines);  // "\n" presses Enter
    void Click(window::ControlId button) { QTest::mouseClick(Control(button), Qt::LeftButton); }

    // A plain member, so it lives as long as the test object and covers every test and every
    // window opened, including the extra ones some tests open.
    testing::OffscreenSizeHintMessageFilter messageFilter_;
    std::unique_ptr<window::QtChineseTranslation> translation_;  // as the program has it
    // Shared by every window a test opens; the window uses it, so main_ must be destroyed before
    // it (cleanup and the tests that reopen the window do this).
    std::unique_ptr<script::ScriptHost> host_;
    std::unique_ptr<ui::MainWindow> main_;
    // Both are set by the Created callback that OpenWindow hands to the window: how many times it
    // ran, and whether the window was already on screen when it did.
    int createdCount_ = 0;
    bool visibleWhenCreated_ = true;
};

// Tries each widget class in turn and returns the first match's text. The input box gives its
// plain text, with LF line breaks. Any other widget gives a marker string, so a comparison with it
// fails and shows the marker.
QString TestMainWindow::Text(window::ControlId control) const {
    QWidget* widget = Control(control);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<window::InputBox*>(widget)) return edit->PlainText();
    return "<unknown control>";
}

// The order is count, mean, standard deviation, coefficient of variation. For 3, 4, 5 this is
// {"3", "4", "1", "0.25"}: mean 4, sd 1, cv 1/4.
QStringList TestMainWindow::ReadOuts() const {
    return {Text(id::kCountBox), Text(id::kMeanBox), Text(id::kSdBox), Text(id::kCvBox)};
}

// The text is split on '\n', and Return is pressed before each part but the first. "3\n4\n5" is
// three parts with two Returns between them. "3\n4\n5\n" ends with an empty part, so it gets a
// third Return and no further keys.
void TestMainWindow::Type(const QString& lines) {
    Input()->setFocus();
    const QStringList parts = lines.split('\n');
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) QTest::keyClick(Input(), Qt::Key_Return);
        for (const QChar c : parts[i]) {
            // keyClicks knows Latin-1 only; a key beyond it (the euro sign) carries its text.
            if (c.unicode() < 0x100) {
                QTest::keyClicks(Input(), QString(c));
            } else {
                // Qt::Key_unknown with the character as the event's text: the box inserts the text
                // it carries.
                QTest::sendKeyEvent(QTest::Click, Input(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }
}

void TestMainWindow::initTestCase() {
    translation_ = std::make_unique<window::QtChineseTranslation>();
    host_ = std::make_unique<script::ScriptHost>(scriptcontrol::StandardRegistry());
    // If the calculation script fails to run, every test depends on it, so the whole run stops
    // here.
    QVERIFY(host_->ExecuteStatement(script::CalcScript()));
}

void TestMainWindow::init() { OpenWindow(); }

// The old window is destroyed first, so at most one main window exists, and only it can match the
// visibility check below. The Created callback counts its runs and looks for a visible top-level
// window titled "Quorvel" at that moment. The wait for activation makes sure keys sent afterwards
// reach the focused control.
void TestMainWindow::OpenWindow() {
    main_.reset();
    createdCount_ = 0;
    main_ = ui::MainWindow::Show(*host_, [this] {
        ++createdCount_;
        const QWidgetList windows = QApplication::topLevelWidgets();
        visibleWhenCreated_ = std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
            return w->windowTitle() == "Quorvel" && w->isVisible();
        });
    });
    QVERIFY(main_ && main_->window());
    QVERIFY(QTest::qWaitForWindowActive(main_->window()->Widget()));
}

// Destroying the window here keeps it from outliving the test, and keeps it from ever outliving
// host_.
void TestMainWindow::cleanup() { main_.reset(); }

// On a 1920×1080 primary screen the frame must sit at (818, 411): (1920 − 284) / 2 and (1080 −
// 258) / 2. Equal minimum and maximum sizes mean the window cannot be resized.
void TestMainWindow::windowIsBuiltFromItsTable() {
    QWidget* window = main_->window()->Widget();
    QCOMPARE(window->windowTitle(), QString("Quorvel"));
    QCOMPARE(window->frameGeometry().size(), QSize(284, 258));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->frameGeometry().topLeft(),
             QPoint((screen.width() - 284) / 2, (screen.height() - 258) / 2));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!window->windowIcon().isNull());
    // The compute button holds the focus when the window opens. focusOrder starts from here too.
    QCOMPARE(QApplication::focusWidget(), Control(id::kComputeButton));
}

// Each row's tag is the control's object name, since controlTable compares the two. Renaming a
// control in the program's table means renaming its row here.
void TestMainWindow::controlTable_data() {
    QTest::addColumn<uint>("control");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("accessibleName");

    // An accessible name left empty skips that check for the row, as it does for the labels and
    // buttons.
    const auto row = [](const char* name, uint control, const char* cls, QRect geometry,
                        QString text, QString accessible = {}) {
        QTest::newRow(name) << control << cls << geometry << text << accessible;
    };
    row("标签5", id::kCountLabel, "QLabel", {8, 184, 80, 40}, "当前待计算数有：0 个");
    row("按钮_打开小键盘", id::kKeypadButton, "QPushButton", {90, 184, 181, 40}, "打开小键盘");
    row("按钮_清空", id::kClearButton, "QPushButton", {90, 136, 88, 40}, "清 空");
    row("标签3", id::kSdBoxLabel, "QLabel", {94, 73, 74, 24}, "标准差(sd)");
    row("标签4", id::kCvBoxLabel, "QLabel", {94, 105, 74, 24}, "变异系数(CV)");
    row("标签2", id::kMeanBoxLabel, "QLabel", {94, 41, 74, 24}, "平均数");
    row("标签1", id::kCountBoxLabel, "QLabel", {94, 9, 74, 24}, "计算总数");
    row("编辑框_标准差", id::kSdBox, "QLineEdit", {176, 72, 93, 24}, "", "标准差(sd)");
    row("编辑框_变异系数", id::kCvBox, "QLineEdit", {176, 104, 93, 24}, "", "变异系数(CV)");
    row("编辑框_平均数", id::kMeanBox, "QLineEdit", {176, 41, 93, 24}, "", "平均数");
    row("编辑框_计算总数", id::kCountBox, "QLineEdit", {176, 10, 93, 24}, "", "计算总数");
    row("编辑框1", id::kInputBox, "quorvel::window::InputBox", {3, 6, 84, 170}, "", "待计算数据");
    row("按钮_计算", id::kComputeButton, "QPushButton", {183, 136, 88, 40}, "计 算");
}

void TestMainWindow::controlTable() {
    QFETCH(uint, control);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, accessibleName);

    QWidget* widget = Control(control);
    QVERIFY(widget);
    // inherits() takes the class name as Latin-1. For the input box that is the full namespaced
    // name.
    QVERIFY(widget->inherits(className.toLatin1()));
    QCOMPARE(widget->objectName(), QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(Text(control), text);
    QVERIFY(widget->isVisible() && widget->isEnabled());
    if (!accessibleName.isEmpty()) QCOMPARE(widget->accessibleName(), accessibleName);
    // Class-specific rules: read-outs must be read-only, labels must show plain text, and buttons
    // must not be default buttons and must use a 24-pixel font.
    if (auto* line = qobject_cast<QLineEdit*>(widget)) QVERIFY(line->isReadOnly());
    if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(label->textFormat(), Qt::PlainText);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QVERIFY(!button->isDefault() && !button->autoDefault());
        QCOMPARE(button->font().pixelSize(), 24);
    }
}

// The callback counted one run, and no visible "Quorvel" window existed while it ran, yet the
// window is visible by the time the test starts.
void TestMainWindow::createdRunsOnceBeforeTheWindowIsShown() {
    QCOMPARE(createdCount_, 1);
    QVERIFY(!visibleWhenCreated_);
    QVERIFY(main_->window()->Widget()->isVisible());
}

// The count label counts lines, while the read-outs count values. "1,5\n3" is two lines holding
// three values, 1, 5 and 3: mean 3, sample sd √((4 + 4 + 0) / 2) = 2, cv 2/3. For 1 to 4, sd is
// √(5/3) ≈ 1.291 and cv is 1.291/2.5 ≈ 0.5164.
void TestMainWindow::compute_data() {
    QTest::addColumn<QString>("typed");  // "\n" is the Enter key
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("readOuts");

    QTest::newRow("3 4 5") << "3\n4\n5"
                           << "3" << QStringList{"3", "4", "1", "0.25"};
    QTest::newRow("1 to 4") << "1\n2\n3\n4"
                            << "4" << QStringList{"4", "2.5", "1.291", "0.5163977794943222"};
    QTest::newRow("line break after the last line") << "3\n4\n5\n"
                                                    << "3" << QStringList{"3", "4", "1", "0.25"};
    // A box holding only a line break or only a space still counts one line, and every statistic
    // comes out NaN.
    QTest::newRow("one line break only") << "\n"
                                         << "1" << QStringList{"1", "NaN", "NaN", "NaN"};
    QTest::newRow("one space only") << " "
                                    << "1" << QStringList{"1", "NaN", "NaN", "NaN"};
    QTest::newRow("comma inside a line") << "1,5\n3"
                                         << "2" << QStringList{"3", "3", "2", "0.6666666666666666"};
    QTest::newRow("one value") << "5"
                               << "1" << QStringList{"1", "5", "NaN", "NaN"};
    // A line of letters makes mean, sd and cv NaN, while the count still includes it.
    QTest::newRow("letters") << "3\nabc\n5"
                             << "3" << QStringList{"3", "NaN", "NaN", "NaN"};
}

void TestMainWindow::compute() {
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(QStringList, readOuts);

    // The label is checked before the click, so it must already be up to date from typing alone.
    Type(typed);
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：%1 个").arg(label));
    Click(id::kComputeButton);
    QCOMPARE(ReadOuts(), readOuts);
    QCOMPARE(Input()->PlainText(), typed);  // the input is left as it was
}

// A first computation fills the read-outs. The box is then emptied and compute is pressed again
// with the space bar. The refusal must not touch the earlier figures.
void TestMainWindow::emptyInputIsRefusedWithAMessage() {
    Type("3\n4\n5");
    Click(id::kComputeButton);
    Input()->SelectAll();
    QTest::keyClick(Input(), Qt::Key_Delete);
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：0 个"));

    testing::MessageBoxWatcher watcher;
    // The space bar on the focused compute button is its click.
    Control(id::kComputeButton)->setFocus();
    QTest::keyClick(Control(id::kComputeButton), Qt::Key_Space);
    QCOMPARE(watcher.seen.size(), 1);
    const testing::SeenMessageBox& box = watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("信息："));
    QCOMPARE(box.text, QStringLiteral("请输入要计算的数据"));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(box.applicationModal);
    QVERIFY(!box.hasParent);
    QCOMPARE(ReadOuts(), (QStringList{"3", "4", "1", "0.25"}));  // an earlier result stays
    // The skip comes after every other check, so those checks still run when the translation is
    // missing.
    if (!translation_->IsInstalled())
        QSKIP("Qt's Chinese translation (qt6-translations-l10n) is not installed");
    QCOMPARE(box.buttonTexts, QStringList{QStringLiteral("确定")});
}

// The process's address space is capped just before the click, so the calculation cannot get its
// memory. The window must answer with its message and keep both the old result and the input.
void TestMainWindow::whatCannotFitInMemoryIsRefusedWithAMessage() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
    Type("3\n4\n5");
    Click(id::kComputeButton);
    // SelectAll followed by Ctrl+V replaces the typed 3, 4, 5 with the four pasted lines.
    QGuiApplication::clipboard()->setText("1\n2\n3\n4\n");
    Input()->SelectAll();
    QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);

    // An address-space limit 32 MiB above what the test has mapped: less than any
    // calculation is reckoned to need, more than the message box takes.
    struct rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_AS, &before), 0);
    struct rlimit small = before;
    // rlim_t{32} << 20 is 33,554,432 bytes, 32 MiB, added to what is mapped now.
    small.rlim_cur = memory::MappedBytes() + (rlim_t{32} << 20);
    QCOMPARE(setrlimit(RLIMIT_AS, &small), 0);
    testing::MessageBoxWatcher watcher;
    Click(id::kComputeButton);
    // The old limit is restored before any result is checked, so a failing comparison cannot leave
    // later tests running under the cap.
    QCOMPARE(setrlimit(RLIMIT_AS, &before), 0);

    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen.first().title, QStringLiteral("信息："));
    // The same message as quorvel-cv's, with the figures (script::CalculationMessage).
    const QRegularExpression refused(QRegularExpression::anchoredPattern(
        QStringLiteral("内存不足，无法计算这么多数据（约需 [0-9]+ MB，可用 [0-9]+ MB）")));
    QVERIFY2(refused.match(watcher.seen.first().text).hasMatch(),
             qPrintable(watcher.seen.first().text));
    QCOMPARE(ReadOuts(), (QStringList{"3", "4", "1", "0.25"}));     // the earlier result stays
    QCOMPARE(Text(id::kInputBox), QStringLiteral("1\n2\n3\n4\n"));  // and so does the input
    // With the cap lifted, the same input now computes: 1 to 4 gives the usual figures.
    Click(id::kComputeButton);
    QCOMPARE(ReadOuts(), (QStringList{"4", "2.5", "1.291", "0.5163977794943222"}));
}

// The second input, 5 and 5, replaces the selected first one. Every read-out is overwritten: count
// 2, mean 5, sd 0, cv 0/5 = 0.
void TestMainWindow::secondComputationOverwritesTheFirst() {
    Type("3\n4\n5");
    Click(id::kComputeButton);
    Input()->SelectAll();
    Type("5\n5");
    Click(id::kComputeButton);
    QCOMPARE(ReadOuts(), (QStringList{"2", "5", "0", "0"}));
}

// Each row fixes the number of input lines, the engine's answer, the cursor the engine must see
// while calculating, and the count read-out left afterwards. A failed calculation leaves the fresh
// window's read-outs empty.
void TestMainWindow::waitCursorOnlyWhileALongCalculationRuns_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<automation::HResult>("failure");  // of the engine's calculation
    QTest::addColumn<int>("cursorWhileCalculating");   // -1: the program sets none
    QTest::addColumn<QString>("count");                // the count read-out afterwards

    const automation::HResult none = automation::hr::S_OK;
    // A short calculation ends before anyone could see a cursor change.
    QTest::newRow("three lines") << 3 << none << -1 << "3";
    // Half a million lines are more than four megabytes.
    QTest::newRow("half a million lines") << 500000 << none << int(Qt::WaitCursor) << "500000";
    QTest::newRow("half a million lines, the script fails")
        << 500000 << automation::hr::DISP_E_EXCEPTION << int(Qt::WaitCursor) << "";
    QTest::newRow("half a million lines, the time limit ends it")
        << 500000 << automation::hr::WIN32_TIMEOUT << int(Qt::WaitCursor) << "";
}

// This test builds its own registry, so the host makes a CursorWatchingEngine through the factory,
// which keeps a pointer to it in engine. engine is used after Show, once the host has created it
// by executing the script.
void TestMainWindow::waitCursorOnlyWhileALongCalculationRuns() {
    QFETCH(int, lines);
    QFETCH(automation::HResult, failure);
    QFETCH(int, cursorWhileCalculating);
    QFETCH(QString, count);

    std::shared_ptr<CursorWatchingEngine> engine;
    automation::ObjectRegistry registry;
    registry.Register(std::string(scriptcontrol::kScriptControlProgId), [&engine] {
        engine = std::make_shared<CursorWatchingEngine>();
        return engine;
    });
    // The shared window is destroyed first, because the local host below gets a window of its own.
    main_.reset();
    script::ScriptHost host(registry);
    QVERIFY(host.ExecuteStatement(script::CalcScript()));
    main_ = ui::MainWindow::Show(host, {});
    QVERIFY(main_ && main_->window());
    engine->failure = failure;

    std::string text;
    // Each line is 9 bytes. Three lines are 27 bytes; 500,000 lines are 4,500,000 bytes, over the
    // 4,194,304 of four megabytes.
    for (int i = 0; i < lines; ++i) text += "1234567\r\n";
    // Writing the text directly skips half a million simulated keystrokes. The CRLF breaks are the
    // form in which the box's text is read back.
    main_->window()->WriteText(id::kInputBox, text);
    Click(id::kComputeButton);
    QCOMPARE(engine->cursorWhileCalculating, cursorWhileCalculating);
    // The override cursor must be gone after a failure as well as after success.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);  // the program's cursor is back
    QCOMPARE(Text(id::kCountBox), count);
    main_.reset();  // before the host it uses
}

// A final line break adds no line, but every line break before it does: "12\n" is 1, "12\n\n" is
// 2, and "\n\n" is 2. A line wrapped on screen still counts once.
void TestMainWindow::countLabel_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");

    QTest::newRow("nothing") << "" << 0;
    QTest::newRow("one line") << "12" << 1;
    QTest::newRow("two lines") << "12\n13" << 2;
    QTest::newRow("empty line between") << "12\n\n13" << 3;
    QTest::newRow("one line and a line break") << "12\n" << 1;
    QTest::newRow("one line and two line breaks") << "12\n\n" << 2;
    QTest::newRow("one bare line break") << "\n" << 1;
    QTest::newRow("two bare line breaks") << "\n\n" << 2;
    QTest::newRow("letters and spaces") << "a b c\n   " << 2;
    QTest::newRow("a long line wrapped on screen") << QString(60, '7') << 1;
    // The lines are counted in the GBK text, where the euro sign is the one byte 0x80: it
    // is a character of its own, so the line break after it still ends its line.
    QTest::newRow("euro sign at the end of a line") << QStringLiteral("3€\n4") << 2;
    QTest::newRow("euro sign inside a line") << QStringLiteral("€3\n4") << 2;
}

void TestMainWindow::countLabel() {
    QFETCH(QString, typed);
    QFETCH(int, count);
    Type(typed);
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：%1 个").arg(count));
}

// Pasting, not typing, must update the count label too.
void TestMainWindow::pasteCountsThePastedLines() {
    QGuiApplication::clipboard()->setText("1\n2\n3\n4\n");
    Input()->setFocus();
    QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：4 个"));
    Click(id::kComputeButton);
    QCOMPARE(ReadOuts(), (QStringList{"4", "2.5", "1.291", "0.5163977794943222"}));
}

// 250,000 copies of the 4-byte "1.5," plus "2" make 1,000,001 bytes. In the second row the caret
// ends after "8", so "9\n" completes "89", and the boxes hold "7", "89" and the long line: three
// lines.
void TestMainWindow::aLineOfAMegabyteShowsBrokenAtTheBoxWidth_data() {
    QTest::addColumn<QString>("typed");  // before the paste, the caret at its end
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("countLabel");  // after the paste

    const QString values = QStringLiteral("1.5,").repeated(250'000) + "2";  // 1,000,001 bytes
    QTest::newRow("one line") << QString() << values << QStringLiteral("当前待计算数有：1 个");
    QTest::newRow("a last line joining the caret's line")
        << QStringLiteral("7\n8") << "9\n" + values << QStringLiteral("当前待计算数有：3 个");
}

// No message box may appear for a paste this large, and the box must hold exactly the typed text
// followed by the pasted text.
void TestMainWindow::aLineOfAMegabyteShowsBrokenAtTheBoxWidth() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, countLabel);
    Type(typed);
    QGuiApplication::clipboard()->setText(pasted);
    testing::MessageBoxWatcher watcher;
    QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Text(id::kCountLabel), countLabel);
    QCOMPARE(Text(id::kInputBox), typed + pasted);
    QCOMPARE(watcher.seen.size(), 0);

    // The end of the line shows row under row, each row but the last filled to the box's
    // right edge less at most one value, and none cut off there.
    QWidget* viewport = Input()->viewport();
    // Text ink is told from the background by the picture's most common colour and the colour that
    // contrasts with it most.
    const QImage shot = viewport->grab().toImage();
    const QColor background = testing::MostCommonColour(shot, shot.rect());
    const QColor ink = testing::MostContrastingColour(shot, shot.rect(), background);
    QList<int> rightmostInk;  // of each row of text, from the top
    bool inRow = false;
    // Each pixel row is scanned from the right for its rightmost ink. A run of inked pixel rows
    // makes one row of text, and a blank pixel row ends it. Within a run, the widest reach is
    // kept.
    for (int y = 0; y < shot.height(); ++y) {
        int rightmost = -1;
        for (int x = shot.width() - 1; x >= 0 && rightmost < 0; --x) {
            if (testing::InkPixels(shot, QRect(x, y, 1, 1), background, ink) > 0) rightmost = x;
        }
        if (rightmost >= 0 && !inRow) rightmostInk << rightmost;
        if (rightmost >= 0) rightmostInk.back() = std::max(rightmostInk.back(), rightmost);
        inRow = rightmost >= 0;
    }
    // The advance of one value, "1.5,", in the box's font sets how much room a row may leave at
    // its end.
    const int valueWidth = QFontMetrics(Input()->font()).horizontalAdvance(QStringLiteral("1.5,"));
    // A megabyte on one line must show as at least three rows on screen.
    QVERIFY2(rightmostInk.size() >= 3, qPrintable(QString::number(rightmostInk.size())));
    for (qsizetype row = 0; row + 1 < rightmostInk.size(); ++row) {
        // Every row but the last must reach within two values plus 8 px of the right edge. With an
        // 80-px viewport and 20-px values, that means x ≥ 32.
        QVERIFY2(rightmostInk[row] >= shot.width() - 2 * valueWidth - 8,
                 qPrintable(QStringLiteral("row %1 ends at %2 of %3")
                                .arg(row)
                                .arg(rightmostInk[row])
                                .arg(shot.width())));
        // The last two pixel columns must stay free of ink, so no glyph is cut by the edge.
        QVERIFY2(rightmostInk[row] < shot.width() - 2,
                 qPrintable(QStringLiteral("row %1 is cut off at the edge").arg(row)));
    }
}

namespace {

// The bytes of a string literal, NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&literal)[N]) {
    // N − 1 drops only the terminating NUL that the literal adds. Embedded NULs stay: "\0 7\n8\n"
    // gives 6 bytes from N = 7.
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

}  // namespace

// Each row's bytes are pasted into the window and also fed to quorvel-cv on its standard input.
void TestMainWindow::windowAndCommandLineGiveTheSameFields_data() {
    QTest::addColumn<QByteArray>("utf8");  // what is pasted, and what quorvel-cv reads

    QTest::newRow("LF lines") << QByteArray("3\n4\n5\n");
    QTest::newRow("CR LF lines") << QByteArray("3\r\n4\r\n5\r\n");
    QTest::newRow("lone CR lines") << QByteArray("1\r2\r3\r");
    QTest::newRow("mixed line breaks") << QByteArray("1\n2\r3\r\n4");
    QTest::newRow("empty line between") << QByteArray("1\n\n2\n");
    QTest::newRow("two final line breaks") << QByteArray("1\n2\n\n");
    QTest::newRow("line and paragraph separators") << QByteArray(
        "1\xE2\x80\xA8"
        "2\xE2\x80\xA9"
        "3");
    QTest::newRow("byte-order mark") << QByteArray(
        "\xEF\xBB\xBF"
        "1\n2\n3\n");
    QTest::newRow("no-break space before a number") << QByteArray(
        "\xC2\xA0"
        "7\n8\n");
    QTest::newRow("euro sign") << QByteArray("5€\n3\n7\n");
    QTest::newRow("Chinese text") << QByteArray("3\n四\n5\n");
    QTest::newRow("read as far as a number") << QByteArray("4abc\n1,5\n0x10\n");
    QTest::newRow("spaces") << QByteArray(" 1 \n 2\n3 4\n");
    QTest::newRow("one value") << QByteArray("42");
    // A NUL is no end of the text: every line after it still counts, on both roads.
    QTest::newRow("NUL inside a line") << Bytes("10\n20\n30\0 40\n50\n");
    QTest::newRow("NUL alone on a line") << Bytes("10\n20\n\0\n30\n40\n");
    QTest::newRow("NUL first, then the first space") << Bytes("\0 7\n8\n");
    QTest::newRow("NULs after the last line") << Bytes("1\n2\n\0\0");
}

// Both roads must give the same four fields, in the same order.
void TestMainWindow::windowAndCommandLineGiveTheSameFields() {
    QFETCH(QByteArray, utf8);

    // The clipboard gets the bytes decoded from UTF-8 as a QString, as a text pasted from another
    // program would arrive.
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    Input()->setFocus();
    QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
    Click(id::kComputeButton);
    const QStringList window = ReadOuts();

    QProcess cv;
    cv.start(QUORVEL_CV_PATH, QStringList{});
    cv.write(utf8);
    cv.closeWriteChannel();
    // The tool gets at most 30 seconds to finish, and it must exit with code 0.
    QVERIFY(cv.waitForFinished(30000));
    QCOMPARE(cv.exitCode(), 0);
    // trimmed() drops the final line break. The fields are separated by tabs.
    const QStringList commandLine =
        QString::fromUtf8(cv.readAllStandardOutput()).trimmed().split('\t');
    QCOMPARE(window, commandLine);
}

namespace {

// Bytes as a reader of a test's log can tell them apart.
QByteArray Escaped(const QByteArray& bytes) {
    // Printable ASCII is kept as it is, except the backslash. Every other byte becomes \xHH, and
    // the backslash becomes \x5c, so the output cannot be misread. Adding 0x100 always gives three
    // hex digits, and mid(1) keeps the last two: 0x0A becomes "10a", then "0a".
    QByteArray out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x20 && b < 0x7F && b != '\\'
                   ? QByteArray(1, c)
                   : "\\x" + QByteArray::number(b + 0x100, 16).mid(1);
    }
    return out;
}

// What decides the calculation in a text: a run of '?' reads as one '?' does (never as part
// of a number, never as a space). A byte sequence that is not UTF-8 becomes '?' on both
// roads, but not always as many: the clipboard's decoder and the code page count the bytes
// of a broken sequence differently.
text::Text WithQuestionMarkRunsAsOne(const text::Text& text) {
    text::Text out;
    for (const char c : text) {
        if (c == '?' && !out.empty() && out.back() == '?') continue;
        out += c;
    }
    return out;
}

// Texts built from `pieces`, each of 0 to `maxPieces` pieces, the same ones on every run.
QList<QByteArray> GeneratedTexts(const QList<QByteArray>& pieces, int count, int maxPieces,
                                 std::mt19937::result_type seed) {
    // A seeded mt19937 gives the same texts on every run, so a failure can be reproduced. A length
    // of 0 gives an empty text, which exercises the empty-box path.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(0, maxPieces);
    // Indexes run from 0 to size − 1, so pieces must not be empty.
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    QList<QByteArray> texts;
    for (int i = 0; i < count; ++i) {
        QByteArray text;
        for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
        texts.append(text);
    }
    return texts;
}

// All 256 single-byte arrays, NUL included.
QList<QByteArray> EveryByte() {
    QList<QByteArray> bytes;
    for (int b = 0; b < 256; ++b) bytes.append(QByteArray(1, static_cast<char>(b)));
    return bytes;
}

}  // namespace

void TestMainWindow::generatedPastesReadAsTheCommandLineReadsThem_data() {
    QTest::addColumn<QList<QByteArray>>("texts");

    // Numbers and everything the rule for text from outside knows, beside what breaks
    // UTF-8: cut-off sequences, a surrogate, an overlong NUL, a code point beyond Unicode.
    const QList<QByteArray> pieces =
        Bytes(
            "1|23|4.5|-7|1e3|.5|Infinity|abc| |\t|,|\n|\r|\r\n|\0|"
            "\xC2\xA0|\xE2\x80\xA8|\xE2\x80\xA9|\xEF\xBB\xBF|\xE2\x82\xAC|\xE5\x9B\x9B|"
            "\xEF\xBF\xBD|\x80|\xFF|\xC3|\xE2\x80|\xED\xA0\x80|\xC0\x80|\xF4\x90\x80\x80")
            .split('|');
    // 1,500 texts of up to 24 pieces, from seed 17. The two rows below draw single bytes: 1,000
    // texts of up to 60 bytes, and 40 texts of up to 2,000 bytes.
    QTest::newRow("numbers, line breaks, NULs and broken UTF-8")
        << GeneratedTexts(pieces, 1500, 24, 17);
    QTest::newRow("any bytes") << GeneratedTexts(EveryByte(), 1000, 60, 1017);
    QTest::newRow("long runs of any bytes") << GeneratedTexts(EveryByte(), 40, 2000, 2017);
}

// Every text goes through the clipboard and Ctrl+V into the box, and the compute button;
// quorvel-cv's road (the rule for text from outside with LF lines, the code page, the
// calculation) takes the same bytes in this process.
void TestMainWindow::generatedPastesReadAsTheCommandLineReadsThem() {
    QFETCH(QList<QByteArray>, texts);
    int compared = 0;
    int computed = 0;
    for (const QByteArray& bytes : texts) {
        // Clearing first empties the box and the read-outs, so each paste lands alone and a text
        // that computes nothing cannot show the previous figures.
        Click(id::kClearButton);
        // The raw bytes go onto the clipboard as text/plain, with no decoding on the test's side.
        // Invalid UTF-8 reaches the clipboard's own decoder as it is.
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QStringLiteral("text/plain"), bytes);
        QApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
        Input()->setFocus();
        QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
        // The box's text in the program's code page, with CRLF line breaks (enterOnlyInTheInputBox
        // shows "3\r\n4\r\n5").
        const text::Text windowText = main_->window()->ReadText(id::kInputBox);

        std::string lines = bytes.toStdString();
        // The command-line road: line breaks unified to LF, then the code page, then the
        // calculation, all in this process.
        text::ToLfLinesInPlace(lines);
        const text::Text commandLineText = codepage::GbkFromUtf8(lines);
        const script::Calculation commandLine = script::CalculateLfLines(commandLineText, *host_);

        // The box's CRLF breaks become LF, so the two texts are compared with the same line ends.
        text::Text windowLfText = windowText;
        text::ReplaceInPlace(windowLfText, "\r\n", "\n", /*start=*/1, /*count=*/std::nullopt,
                             /*caseSensitive=*/false);
        QVERIFY2(
            WithQuestionMarkRunsAsOne(windowLfText) == WithQuestionMarkRunsAsOne(commandLineText),
            "the box reads another text than quorvel-cv for " + Escaped(bytes));
        // An empty box is not clicked, since there the window answers with a message box rather
        // than read-outs. Only the command-line status is checked.
        if (windowText.empty()) {
            // The window refuses an empty box with a message, as quorvel-cv refuses it.
            QVERIFY2(commandLine.status == script::CalculationStatus::EmptyInput, Escaped(bytes));
        } else {
            Click(id::kComputeButton);
            QVERIFY2(commandLine.status == script::CalculationStatus::Computed, Escaped(bytes));
            QStringList fields;
            // The command-line fields are in the code page; turned into UTF-8, they compare
            // directly with the read-outs.
            for (const text::Text& field : commandLine.fields)
                fields.append(QString::fromStdString(codepage::Utf8FromGbk(field)));
            QVERIFY2(ReadOuts() == fields, "other fields than quorvel-cv's for " + Escaped(bytes));
            ++computed;
        }
        ++compared;
    }
    qInfo("%d pasted texts read as quorvel-cv reads them, %d of them calculated", compared,
          computed);
}

// The screen reader's view of the input: its name, then a write of the whole text, then a read
// back. The accessible text gives CRLF breaks, while the box's plain text gives LF.
void TestMainWindow::screenReaderReadsAndSetsTheInput() {
    QAccessibleInterface* input = QAccessible::queryAccessibleInterface(Input());
    QVERIFY(input);
    QCOMPARE(input->text(QAccessible::Name), QStringLiteral("待计算数据"));
    QVERIFY(input->textInterface());
    QVERIFY(input->editableTextInterface());
    // Setting the whole text, as a screen reader's "set text contents" does.
    input->editableTextInterface()->replaceText(0, input->textInterface()->characterCount(),
                                                QStringLiteral("3\n4\n5"));
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：3 个"));
    QCOMPARE(input->textInterface()->text(0, input->textInterface()->characterCount()),
             QStringLiteral("3\r\n4\r\n5"));
    Click(id::kComputeButton);
    QCOMPARE(ReadOuts(), (QStringList{"3", "4", "1", "0.25"}));
}

// After a computation, three kinds of accessible write to the mean read-out must all leave its
// figure, 4, in place.
void TestMainWindow::readOutsStayTheProgramsThroughAccessibility() {
    Type("3\n4\n5");
    Click(id::kComputeButton);
    // Qt's accessibility writes a line edit even when it is read-only, as an assistive tool
    // asking for "set text contents" would; a read-out keeps the calculation's figure.
    QAccessibleInterface* mean = QAccessible::queryAccessibleInterface(Control(id::kMeanBox));
    QVERIFY(mean && mean->editableTextInterface() && mean->textInterface());
    // Replace, insert and delete each try a different path into the line edit.
    mean->editableTextInterface()->replaceText(0, mean->textInterface()->characterCount(), "999");
    mean->editableTextInterface()->insertText(0, "77");
    mean->editableTextInterface()->deleteText(0, 1);
    QCOMPARE(ReadOuts(), (QStringList{"3", "4", "1", "0.25"}));
    QCOMPARE(mean->textInterface()->text(0, mean->textInterface()->characterCount()), "4");
    // The program still writes them.
    Click(id::kClearButton);
    QCOMPARE(ReadOuts(), (QStringList{"", "", "", ""}));
}

// Clear empties the input, the read-outs and the count label. A second click on an already empty
// window must leave the label at 0.
void TestMainWindow::clearEmptiesEverything() {
    Type("1\n2\n3\n4");
    Click(id::kComputeButton);
    QCOMPARE(ReadOuts().first(), QString("4"));
    Click(id::kClearButton);
    QCOMPARE(Input()->PlainText(), QString());
    QCOMPARE(ReadOuts(), (QStringList{"", "", "", ""}));
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：0 个"));
    Click(id::kClearButton);  // again, with everything empty
    QCOMPARE(Text(id::kCountLabel), QStringLiteral("当前待计算数有：0 个"));
}

// The window opens with the compute button focused. Tab walks the whole list, and the ninth press,
// i = 8, takes order[8 % 8], back to compute. Backtab then goes back from compute to keypad (i =
// 7) and on down to compute (i = 0).
void TestMainWindow::focusOrder() {
    const QList<window::ControlId> order = {id::kComputeButton, id::kInputBox,    id::kCountBox,
                                            id::kMeanBox,       id::kCvBox,       id::kSdBox,
                                            id::kClearButton,   id::kKeypadButton};
    QCOMPARE(QApplication::focusWidget(), Control(order.first()));
    for (int i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Control(order[i % order.size()]));
    }
    for (int i = order.size() - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Control(order[i]));
    }
}

// Tab in the input box moves the focus to the count read-out, the next in the focus order, and
// inserts nothing.
void TestMainWindow::tabInTheInputBoxMovesOn() {
    Type("12");
    QTest::keyClick(Input(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Control(id::kCountBox));
    QCOMPARE(Input()->PlainText(), QString("12"));
}

// Return on the buttons and on a read-out clicks nothing and moves no focus. Only the input box
// takes it, as a line break. The box reads back the text with CRLF line breaks, while its plain
// text shows LF.
void TestMainWindow::enterOnlyInTheInputBox() {
    Type("3\n4\n5");
    for (window::ControlId control : {id::kComputeButton, id::kClearButton, id::kMeanBox}) {
        Control(control)->setFocus();
        QTest::keyClick(Control(control), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), Control(control));
    }
    QCOMPARE(ReadOuts(), (QStringList{"", "", "", ""}));  // nothing was clicked
    QCOMPARE(Input()->PlainText(), QString("3\n4\n5"));
    QCOMPARE(main_->window()->ReadText(id::kInputBox), std::string("3\r\n4\r\n5"));
}

// Escape closes the window even with text in the box. There is no confirmation to answer.
void TestMainWindow::escapeClosesFromTheInputBox() {
    Type("unsaved");
    QTest::keyClick(Input(), Qt::Key_Escape);
    QVERIFY(!main_->window()->IsOpen());
}

// An executable shell script named "osk" goes first on PATH. When it runs, it writes its arguments
// to a marker file. PATH is restored right after the click, so the program must have found the
// script during the click. QTRY_VERIFY waits for the started process to write the marker.
void TestMainWindow::keypadStartsOsk() {
    QTemporaryDir bin;
    const QString marker = bin.filePath("started");
    QFile script(bin.filePath("osk"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    Click(id::kKeypadButton);
    qputenv("PATH", path);
    QTRY_VERIFY(QFile::exists(marker));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// With nothing on PATH, two clicks must neither raise a modal message nor close the window.
void TestMainWindow::keypadStaysSilentWhenNothingStarts() {
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    Click(id::kKeypadButton);
    Click(id::kKeypadButton);
    qputenv("PATH", path);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(main_->window()->IsOpen());
}

namespace {

// Whether `character` is drawn from a real glyph in `font`, font fallback included: Qt lays
// it out with whichever font has it, and a character no font has comes out as glyph 0.
bool HasGlyph(const QFont& font, char32_t character) {
    // The character is laid out alone, with Qt's font fallback. The result is false when there are
    // no glyph runs, when any run's font does not support the character, or when any run holds
    // glyph 0.
    QTextLayout layout(QString::fromUcs4(&character, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty()) return false;
    for (const QGlyphRun& run : runs) {
        if (!run.rawFont().supportsCharacter(character)) return false;
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::count(glyphs.cbegin(), glyphs.cend(), 0u) != 0) return false;
    }
    return true;
}

}  // namespace

// Every caption, label and message is Chinese: without a CJK font they are drawn as boxes.
void TestMainWindow::everyCharacterHasAGlyph() {
    // Each text is checked in the font it is actually drawn in: a control's own font, the message
    // box's font, or the application's.
    struct Shown {
        QString where;
        QString text;
        QFont font;
    };
    std::vector<Shown> texts;
    // The texts come from the program's own definitions and messages, not from the screen, so a
    // text not shown during this test is checked as well. That includes the name of every control.
    const window::WindowDefinition& definition = ui::MainWindowDefinition();
    texts.push_back(
        {"window caption", QString::fromUtf8(definition.caption), QApplication::font()});
    for (const window::ControlDefinition& control : definition.controls) {
        texts.push_back({QString::fromUtf8(control.name), QString::fromUtf8(control.text),
                         Control(control.id)->font()});
    }
    const QFont countFont = Control(id::kCountLabel)->font();
    texts.push_back({"count label", QString::fromUtf8(messages::kCountPrefix), countFont});
    texts.push_back({"count label", QString::fromUtf8(messages::kCountSuffix), countFont});
    const QFont boxFont = QApplication::font("QMessageBox");
    for (std::string_view message :
         {messages::kMessageCaption, messages::kEmptyInput, messages::kScriptLoadFailed}) {
        texts.push_back({"message box", QString::fromUtf8(message), boxFont});
    }
    texts.push_back(
        {"message", QString::fromUtf8(messages::kCalculationFailed), QApplication::font()});
    // Each integer from 0 through ResultTypeMismatch is cast to a CallOutcome. Its text, held in
    // the code page, is turned into UTF-8.
    for (int outcome = 0; outcome <= static_cast<int>(script::CallOutcome::ResultTypeMismatch);
         ++outcome) {
        const std::string utf8 =
            codepage::Utf8FromGbk(script::OutcomeText(static_cast<script::CallOutcome>(outcome)));
        texts.push_back(
            {"engine failure text", QString::fromStdString(utf8), QApplication::font()});
    }

    // checked keeps each character from being tested twice. A missing character is reported once,
    // with the first text it was seen in. Spaces are skipped.
    QStringList missing;  // each character once, where it is first seen
    QSet<char32_t> checked;
    for (const Shown& shown : texts) {
        for (char32_t character : shown.text.toUcs4()) {
            if (checked.contains(character)) continue;
            checked.insert(character);
            if (QChar::isSpace(character) || HasGlyph(shown.font, character)) continue;
            missing << QStringLiteral("'%1' (U+%2) in \"%3\" (%4, font %5)")
                           .arg(QString::fromUcs4(&character, 1),
                                QString::number(character, 16).toUpper().rightJustified(4, u'0'),
                                shown.text, shown.where, QFontInfo(shown.font).family());
        }
    }
    // The report gives the number of characters missing and the first three of them.
    const QString report =
        QStringLiteral(
            "%1 characters have no glyph in any font Qt finds, such as %2; install a "
            "CJK font, e.g. apt-get install fonts-noto-cjk or fonts-wqy-microhei")
            .arg(missing.size())
            .arg(missing.mid(0, 3).join(", "));
    QVERIFY2(missing.isEmpty(), qPrintable(report));
}

// Qt's own menu texts beside the Chinese captions, in both kinds of edit box.
void TestMainWindow::contextMenusSpeakChinese() {
    if (!translation_->IsInstalled())
        QSKIP("Qt's Chinese translation (qt6-translations-l10n) is not installed");
    auto* readOut = qobject_cast<QLineEdit*>(Control(id::kMeanBox));
    QVERIFY(readOut);
    // Both menus are owned here and deleted when the test ends.
    const std::unique_ptr<QMenu> readOutMenu(readOut->createStandardContextMenu());
    const std::unique_ptr<QMenu> inputMenu(Input()->CreateContextMenu());
    for (QMenu* menu : {readOutMenu.get(), inputMenu.get()}) {
        QVERIFY(!menu->actions().isEmpty());
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            // An entry passes when any of its characters is of the Han script, so mnemonics and
            // shortcuts beside the Chinese do not matter.
            const bool chinese = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.script() == QChar::Script_Han;
            });
            QVERIFY2(chinese, qPrintable(text));
        }
    }
}

namespace {

// The controls that show a caption, with what they show it in.
struct Caption {
    const char* name;
    window::ControlId control;
};
// Every label and button that shows a caption. The input box and the read-outs are left out.
const Caption kCaptions[] = {
    {"计算总数 label", id::kCountBoxLabel}, {"平均数 label", id::kMeanBoxLabel},
    {"标准差 label", id::kSdBoxLabel},      {"变异系数 label", id::kCvBoxLabel},
    {"count label", id::kCountLabel},       {"计 算 button", id::kComputeButton},
    {"清 空 button", id::kClearButton},     {"打开小键盘 button", id::kKeypadButton},
};

// The caption drawn whole, as the label draws it (same font, flags, height and device pixel
// ratio), in a picture wide and tall enough that nothing of it can be cut off.
QImage WholeCaption(const QLabel& label, qreal ratio, const QColor& background, const QColor& ink) {
    // A wrapping label keeps its own width, so its lines break where the label breaks them, and
    // gets 200 px more height. A single-line label gets 200 px more width. Either way, the picture
    // is big enough that nothing can be clipped.
    const int room = 200;
    // The size is multiplied by the ratio, so the picture counts pixels as a grab of the window
    // does.
    QImage image(QSize(label.width() + room, label.height() + room) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(ink);
    const QRect area = label.wordWrap() ? QRect(0, 0, label.width(), label.height() + room)
                                        : QRect(0, 0, label.width() + room, label.height());
    painter.drawText(area, int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0),
                     label.text());
    return image;
}

struct NamedPalette {
    // Data rows list the seven colours in this order.
    QColor window, windowText, base, text, button, buttonText, highlight;
};

// The same colours go into the active, inactive and disabled groups, so focus cannot change the
// look. Bevel shades come from the button colour, and highlighted text takes the ordinary text
// colour.
QPalette MakePalette(const NamedPalette& colours) {
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, colours.window);
        palette.setColor(group, QPalette::WindowText, colours.windowText);
        palette.setColor(group, QPalette::Base, colours.base);
        palette.setColor(group, QPalette::AlternateBase, colours.base);
        palette.setColor(group, QPalette::Text, colours.text);
        palette.setColor(group, QPalette::Button, colours.button);
        palette.setColor(group, QPalette::ButtonText, colours.buttonText);
        palette.setColor(group, QPalette::Highlight, colours.highlight);
        palette.setColor(group, QPalette::HighlightedText, colours.text);
        palette.setColor(group, QPalette::Light, colours.button.lighter(150));
        palette.setColor(group, QPalette::Midlight, colours.button.lighter(120));
        palette.setColor(group, QPalette::Mid, colours.button.darker(150));
        palette.setColor(group, QPalette::Dark, colours.button.darker(200));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    return palette;
}

}  // namespace

// The layout is fixed in pixels, so the captions must fit whatever font size the desktop
// gives its programs: each is measured against its control, and the labels' pixels in a
// grab of the window must hold the whole caption.
void TestMainWindow::captionsFitWhateverTheDesktopFont_data() {
    QTest::addColumn<QFont>("desktopFont");
    const QString family = QApplication::font().family();
    QTest::newRow("small: 7 pt") << QFont(family, 7);
    QTest::newRow("10 pt, as KDE's default") << QFont(family, 10);
    QTest::newRow("11 pt, as GNOME's and a qt6ct setting") << QFont(family, 11);
    QTest::newRow("14 pt") << QFont(family, 14);
    QTest::newRow("20 px") << [] {
        QFont font = QApplication::font();
        font.setPixelSize(20);
        return font;
    }();
    QTest::newRow("Noto Sans 10 pt") << QFont("Noto Sans", 10);
    QTest::newRow("Cantarell 11 pt") << QFont("Cantarell", 11);
    QTest::newRow("DejaVu Sans 11 pt") << QFont("DejaVu Sans", 11);
}

// The desktop font is set and the window is rebuilt under it. The scope guard destroys the window
// before restoring the old font, so the next test's window is built under the usual font.
void TestMainWindow::captionsFitWhateverTheDesktopFont() {
    QFETCH(QFont, desktopFont);
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] {
        main_.reset();
        QApplication::setFont(before);
    });
    QApplication::setFont(desktopFont);
    OpenWindow();
    QWidget* window = main_->window()->Widget();
    // One pixel of the layout is as many of the screen as the desktop's scale says.
    QImage shot = window->grab().toImage();
    const qreal ratio = window->devicePixelRatioF();
    // The grab must be in device pixels: the window's logical size times the ratio.
    QCOMPARE(shot.size(), window->size() * ratio);

    // Every caption as the window opens, then the count label at a million lines and at a
    // hundred million, whose count would be cut off below the label.
    struct Shown {
        Caption caption;
        const char* count;  // written into the count label first, where given
    };
    // Every caption once, then the count label twice more, each time with a long count written
    // into it first.
    std::vector<Shown> shows;
    for (const Caption& caption : kCaptions) shows.push_back({caption, nullptr});
    for (const char* count : {"1000000", "100000000"}) {
        shows.push_back({{"count label", id::kCountLabel}, count});
    }
    for (const auto& [caption, count] : shows) {
        if (count) {
            // The label is written in the code page and the window is grabbed again, so the pixel
            // checks below see the new count.
            main_->window()->WriteText(
                id::kCountLabel,
                codepage::GbkFromUtf8(std::string("当前待计算数有：") + count + " 个"));
            shot = window->grab().toImage();
        }
        QWidget* control = Control(caption.control);
        const QString text = Text(caption.control);
        const QFontMetrics metrics(control->font());
        const QString where = QStringLiteral("%1 \"%2\" in %3 px of %4: ")
                                  .arg(caption.name, text)
                                  .arg(QFontInfo(control->font()).pixelSize())
                                  .arg(QFontInfo(control->font()).family());
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
            // A button's caption needs its text advance plus the style's frame on both sides.
            const int needed = metrics.horizontalAdvance(text) + 2 * frame;
            QVERIFY2(
                needed <= button->width(),
                qPrintable(where +
                           QStringLiteral("%1 px wide in %2").arg(needed).arg(button->width())));
            QVERIFY2(metrics.height() <= button->height() - 2 * frame,
                     qPrintable(where + "too tall"));
            continue;
        }
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label);
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // The count label breaks its caption onto two lines as the window opens, and
            // holds all its lines inside its height at any count.
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
            QVERIFY2(
                needed.height() <= room.height(),
                qPrintable(
                    where +
                    QStringLiteral("%1 px tall in %2").arg(needed.height()).arg(room.height())));
            if (!count) {
                // Fewer than three line spacings means at most two lines.
                QVERIFY2(needed.height() < 3 * metrics.lineSpacing(),
                         qPrintable(where + "more than two lines"));
            }
        } else {
            const int needed = metrics.horizontalAdvance(text);
            QVERIFY2(needed <= room.width(),
                     qPrintable(where +
                                QStringLiteral("%1 px wide in %2").arg(needed).arg(room.width())));
        }

        // What the window shows: every pixel of ink of the whole caption, none of it cut
        // at the label's leading edge.
        const QRect area(label->pos() * ratio, label->size() * ratio);
        const QColor background = testing::MostCommonColour(shot, area);
        const QColor ink = testing::MostContrastingColour(shot, area, background);
        // The whole caption is drawn in the same colours found in the grab, so the ink counts of
        // the two pictures compare directly.
        const QImage whole = WholeCaption(*label, ratio, background, ink);
        const int shown = testing::InkPixels(shot, area, background, ink);
        const int all = testing::InkPixels(whole, whole.rect(), background, ink);
        QVERIFY2(all > 0, qPrintable(where + "no ink drawn at all"));
        // At least 98% of the whole caption's ink must show in the window: with 500 pixels of ink,
        // at least 490.
        QVERIFY2(
            shown >= all * 98 / 100,
            qPrintable(where + QStringLiteral("%1 of %2 pixels of ink shown").arg(shown).arg(all)));
        const QRect leadingEdge(area.left(), area.top(), 1, area.height());  // a screen pixel
        QVERIFY2(testing::InkPixels(shot, leadingEdge, background, ink) == 0,
                 qPrintable(where + "ink at the left edge: the caption runs out of the label"));
    }
}

// The window's own fixed colours (black text on white boxes, captions on the button face)
// must stay legible and of one piece whatever palette the desktop hands out, dark ones
// included.
void TestMainWindow::captionsStayLegibleUnderAnyPalette_data() {
    QTest::addColumn<QPalette>("desktopPalette");
    QTest::newRow("the platform's own") << QApplication::palette();
    QTest::newRow("light grey, black text") << MakePalette({{239, 239, 239},
                                                            Qt::black,
                                                            Qt::white,
                                                            Qt::black,
                                                            {239, 239, 239},
                                                            Qt::black,
                                                            {48, 140, 198}});
    QTest::newRow("dark grey, as qt6ct's darker") << MakePalette({{53, 53, 53},
                                                                  Qt::white,
                                                                  {42, 42, 42},
                                                                  Qt::white,
                                                                  {53, 53, 53},
                                                                  Qt::white,
                                                                  {42, 130, 218}});
    QTest::newRow("Breeze Dark's colours") << MakePalette({{42, 46, 50},
                                                           {252, 252, 252},
                                                           {27, 30, 32},
                                                           {252, 252, 252},
                                                           {49, 54, 59},
                                                           {252, 252, 252},
                                                           {61, 174, 233}});
    QTest::newRow("Adwaita-dark's colours") << MakePalette({{53, 53, 53},
                                                            {238, 238, 236},
                                                            {45, 45, 45},
                                                            {238, 238, 236},
                                                            {60, 60, 60},
                                                            {238, 238, 236},
                                                            {21, 83, 158}});
    QTest::newRow("high contrast: white on black") << MakePalette(
        {Qt::black, Qt::white, Qt::black, Qt::white, Qt::black, Qt::white, {0, 255, 255}});
}

// The desktop palette is set and the window is rebuilt under it. The guard restores the old
// palette after destroying the window.
void TestMainWindow::captionsStayLegibleUnderAnyPalette() {
    QFETCH(QPalette, desktopPalette);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        main_.reset();
        QApplication::setPalette(before);
    });
    QApplication::setPalette(desktopPalette);
    OpenWindow();
    QWidget* window = main_->window()->Widget();
    const QImage shot = window->grab().toImage();
    const qreal ratio = window->devicePixelRatioF();
    // The window's background, in the corner between the input box and the edge.
    const QColor windowFace = shot.pixelColor(QPoint(1, 1) * ratio);
    // 3 logical pixels in device pixels: at ratio 1.5, qRound(4.5) gives 5.
    const int inset = qRound(3 * ratio);  // inside any frame of a control

    // The face of an area and the colour of the text drawn on it: legible, and of one piece
    // with the window (no dark button beside a light label).
    const auto checkLook = [&](const QString& what, const QImage& picture, const QRect& faceArea,
                               const QRect& textArea) {
        const QColor face = testing::OutlineColour(picture, faceArea);
        const QColor ink = testing::MostContrastingColour(picture, textArea, face);
        const QString where = QStringLiteral("%1: %2 on %3, window %4: ")
                                  .arg(what, ink.name(), face.name(), windowFace.name());
        const double contrast = testing::ContrastRatio(ink, face);
        QVERIFY2(contrast >= 4.5,
                 qPrintable(where + QStringLiteral("contrast %1:1").arg(contrast, 0, 'f', 2)));
        const double apart = testing::ContrastRatio(face, windowFace);
        QVERIFY2(
            apart < 1.5,
            qPrintable(where + QStringLiteral("face and window %1:1 apart").arg(apart, 0, 'f', 2)));
    };
    for (const Caption& caption : kCaptions) {
        QWidget* control = Control(caption.control);
        const QRect area = QRect(control->pos() * ratio, control->size() * ratio)
                               .adjusted(inset, inset, -inset, -inset);
        // For a label or button, the face and the text are sought in the same inset area.
        checkLook(QString::fromUtf8(caption.name), shot, area, area);
    }

    // The message box and the input box's context menu Quorvel opens too.
    {
        testing::MessageBoxWatcher watcher;
        Click(id::kComputeButton);  // on the empty box: 请输入要计算的数据
        QCOMPARE(watcher.seen.size(), 1);
        const QImage picture = watcher.seen.first().textPicture;
        QVERIFY(!picture.isNull());
        // The message box's picture is inset by 3 px to find its face, while its text is sought in
        // the whole picture.
        checkLook("the message box", picture, picture.rect().adjusted(3, 3, -3, -3),
                  picture.rect());
    }
    // One character in the box makes "select-all" enabled, so its entry is drawn with normal text.
    Type("1");
    std::unique_ptr<QMenu> menu(Input()->CreateContextMenu());
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    // The entry is found by its object name, whatever language its text is in.
    QAction* selectAll = menu->findChild<QAction*>(QStringLiteral("select-all"));
    QVERIFY(selectAll && selectAll->isEnabled());
    const QImage picture = menu->grab().toImage();
    // The text is sought only in the select-all entry's rectangle, scaled to device pixels.
    checkLook("the context menu", picture, picture.rect().adjusted(3, 3, -3, -3),
              QRect(menu->actionGeometry(selectAll).topLeft() * ratio,
                    menu->actionGeometry(selectAll).size() * ratio));
}

// Creates the application the widgets need, then runs every private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

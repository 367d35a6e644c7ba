// The window layer driven through real widgets: building, events, focus and keys, look,
// the message box, on the test window (window_fixture.h). The input box has tests of its own
// (input_box/).
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "window_fixture.h"

using namespace window_test;

// Each slot works on the test window that the fixture's Init builds and Cleanup tears down. The
// handlers record their calls in rec_->log as strings such as "created", "changed:input" or
// "clicked:clear", and the text the input box's handler saw in rec_->inputSeen. Slots clear the
// log after setup so that only the step under test is compared.
class TestWindow : public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before every slot, init before each slot, cleanup after each
    // and cleanupTestCase once at the end. Each hook only forwards to the fixture method of the
    // same purpose.
    void initTestCase() { InitTestCase(); }
    void cleanupTestCase() { CleanupTestCase(); }
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // --- Building and the created event ---------------------------------------------------

    void buildingRaisesOnlyCreatedBeforeShowing() {
        // The label is read inside the Created handler, to show that every control already exists
        // and can be read at that moment. It holds GBK bytes, so it is compared as bytes.
        Text labelAtCreated;
        // The handler goes through rec_->window, not window_. Created runs inside BuildWindow (see
        // closingInCreatedMeansNeverShown), and window_ is only assigned once BuildWindow returns.
        rec_->onCreated = [&] { labelAtCreated = rec_->window->ReadText(kCountLabel); };
        Open();
        // The starting texts of the boxes raised nothing; Created ran once, hidden, with
        // every control already there.
        QCOMPARE(LogText(rec_->log), QStringLiteral("created"));
        // Created ran while the window was still hidden.
        QVERIFY(!rec_->visibleDuringCreated);
        QCOMPARE(Bytes(labelAtCreated), Bytes(Gbk("当前待计算数有：0 个")));
        QVERIFY(window_->IsOpen());
        QVERIFY(window_->Widget()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window_->Widget()));
        // Nothing was queued for later either.
        QCoreApplication::processEvents();
        QCOMPARE(LogText(rec_->log), QStringLiteral("created"));
    }

    void writeInCreatedRaisesItsEvent() {
        // A write made inside Created is not held back. Its changed event follows "created" at
        // once, and the handler sees the written text.
        rec_->onCreated = [&] { rec_->window->WriteText(kInput, "7"); };
        Open();
        QCOMPARE(LogText(rec_->log), QStringLiteral("created, changed:input"));
        QCOMPARE(Bytes(rec_->inputSeen.at(0)), QByteArray("7"));
        QVERIFY(window_->Widget()->isVisible());
    }

    void closingInCreatedMeansNeverShown() {
        // ShowCounter is installed on the widget to count show events. The QPointer makes the
        // widget's later destruction observable.
        ShowCounter shows;
        QPointer<QWidget> widget;
        rec_->onCreated = [&] { rec_->window->Close(); };
        // The third argument of BuildWindow receives the Window before Created runs. It has to set
        // rec_->window here, because onCreated calls Close through it.
        window_ = BuildWindow(TestDefinition(), Bindings(rec_.get()), [&](Window& window) {
            rec_->window = &window;
            widget = window.Widget();
            widget->installEventFilter(&shows);
        });
        QCOMPARE(LogText(rec_->log), QStringLiteral("created"));
        QVERIFY(!window_->IsOpen());
        // Once closed, the window hands out no widget, and Control returns null for every id.
        QVERIFY(!window_->Widget());
        QVERIFY(!window_->Control(kInput));
        QCOMPARE(shows.shows, 0);
        // Straight after Close the widget still exists, only hidden. It is destroyed once the
        // deferred deletes run.
        QVERIFY(widget && !widget->isVisible());
        FlushDeferredDeletes();
        QVERIFY(!widget);  // destroyed, not just hidden
        // A closed window ignores reads and writes.
        window_->WriteText(kInput, "x");
        // After the close, the write stored nothing and the read returns empty bytes.
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray());
    }

    // --- Text-changed events ----------------------------------------------------------------

    void programWriteRaisesExactlyOnce_data() {
        // Each row writes `before` first, then `text`, and expects `expected` as the whole log of
        // the second write.
        QTest::addColumn<ControlId>("control");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        const QString input = QStringLiteral("changed:input");
        const QString readOut = QStringLiteral("changed:readoutA");
        // Writes that change nothing, such as empty onto empty or the same text again, still raise
        // one event. The rule is one event per write, not one per change.
        QTest::newRow("input, empty onto empty") << kInput << QByteArray() << QByteArray() << input;
        QTest::newRow("input, same text again")
            << kInput << QByteArray("12") << QByteArray("12") << input;
        QTest::newRow("input, several lines")
            << kInput << QByteArray("1") << QByteArray("1\r\n2\r\n3") << input;
        QTest::newRow("input, emptied") << kInput << QByteArray("1\r\n2") << QByteArray() << input;
        QTest::newRow("read-out, value")
            << kReadOutA << QByteArray() << QByteArray("0.25") << readOut;
        QTest::newRow("read-out, unchanged")
            << kReadOutA << QByteArray("3") << QByteArray("3") << readOut;
        // Read-out B has no handler bound, so its write logs nothing.
        QTest::newRow("read-out without handler")
            << kReadOutB << QByteArray() << QByteArray("4") << QString();
    }

    void programWriteRaisesExactlyOnce() {
        QFETCH(ControlId, control);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QVERIFY(OpenActive());
        // The first write sets the starting text. The log is cleared after it, so only the second
        // write is compared.
        window_->WriteText(control, before.toStdString());
        rec_->log.clear();
        rec_->inputSeen.clear();
        window_->WriteText(control, text.toStdString());
        QCOMPARE(LogText(rec_->log), expected);
        QCOMPARE(Bytes(window_->ReadText(control)), text);
        if (control == kInput) {
            // inputSeen is filled only by the input box's handler, so only the input rows check
            // it.
            QCOMPARE(Bytes(rec_->inputSeen.at(0)), text);  // the handler saw the new text
        }
        QCoreApplication::processEvents();  // and nothing follows later
        QCOMPARE(LogText(rec_->log), expected);
    }

    // A write made inside a click handler runs the changed handler at once, nested inside it.
    // "changed:input" comes before "clear:after-write", and "clicked:clear:end" is logged only
    // after the clear handler returns.
    void writeInsideHandlerRunsNestedHandler() {
        QVERIFY(OpenActive());
        window_->WriteText(kInput, "1\r\n2");
        rec_->log.clear();
        rec_->inputSeen.clear();
        rec_->onClear = [&] {
            rec_->window->WriteText(kInput, "");
            rec_->log.push_back("clear:after-write");
            rec_->window->WriteText(kReadOutA, "");
        };
        QTest::mouseClick(Widget(kClear), Qt::LeftButton);
        QCOMPARE(LogText(rec_->log),
                 QStringLiteral("clicked:clear, changed:input, clear:after-write, "
                                "changed:readoutA, clicked:clear:end"));
        // The nested handler saw the emptied box, not the two lines written before the click.
        QCOMPARE(Bytes(rec_->inputSeen.at(0)), QByteArray());
    }

    void labelWritesRaiseNothing() {
        QVERIFY(OpenActive());
        rec_->log.clear();
        // A label has no changed event, so the write logs nothing. The label shows the GBK bytes
        // decoded to Unicode.
        window_->WriteText(kCountLabel, Gbk("当前待计算数有：12 个"));
        QCOMPARE(LogText(rec_->log), QString());
        QCOMPARE(qobject_cast<QLabel*>(Widget(kCountLabel))->text(),
                 QStringLiteral("当前待计算数有：12 个"));
    }

    // One event for each keystroke that alters the text. Undo counts as one more change.
    void userEditsRaiseOncePerChange() {
        QVERIFY(OpenActive());
        Focus(kInput);
        rec_->log.clear();
        // The second Return lands on an empty line, where Qt on its own reports two changes.
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_Return, Qt::Key_Return, Qt::Key_3})
            Press(key);
        Press(Qt::Key_Backspace);
        Press(Qt::Key_Z, Qt::ControlModifier);  // undo
        QByteArrayList seen;
        for (const Text& text : rec_->inputSeen) seen << Bytes(text);
        // Traced: 1 gives "1", 2 gives "12", each Return adds "\r\n", 3 gives "12\r\n\r\n3",
        // Backspace removes the 3 and Ctrl+Z brings it back. That makes seven texts, matching the
        // seven log entries checked next.
        const QByteArrayList expected = {"1",           "12",         "12\r\n",     "12\r\n\r\n",
                                         "12\r\n\r\n3", "12\r\n\r\n", "12\r\n\r\n3"};
        QCOMPARE(seen, expected);
        QCOMPARE(rec_->log.size(), std::size_t{7});
        // Keys that change nothing raise nothing.
        Press(Qt::Key_Left);
        Press(Qt::Key_Home);
        // Left and Home only move the caret, so the count stays at seven.
        QCOMPARE(rec_->log.size(), std::size_t{7});
    }

    void selectionIsDrawnOnlyWithFocus_data() {
        QTest::addColumn<ControlId>("box");
        // True moves the focus away with Tab and back with Shift+Tab. False brings another
        // top-level widget to the front and then reactivates the test window.
        QTest::addColumn<bool>("byTab");  // else another window comes to the front
        QTest::newRow("input box, Tab away") << kInput << true;
        QTest::newRow("input box, window inactive") << kInput << false;
        QTest::newRow("read-out, Tab away") << kReadOutA << true;
        QTest::newRow("read-out, window inactive") << kReadOutA << false;
    }

    // Home followed by two Shift+Right selects characters 0 to 2. The highlight is measured as
    // coloured pixels in the drawn box: some while the box has focus, none once it loses it.
    void selectionIsDrawnOnlyWithFocus() {
        QFETCH(ControlId, box);
        QFETCH(bool, byTab);
        QVERIFY(OpenActive());
        window_->WriteText(box, "12345");
        Focus(box);
        // Part of the text, so that a box that selects all on coming back is caught.
        Press(Qt::Key_Home);
        Press(Qt::Key_Right, Qt::ShiftModifier);
        Press(Qt::Key_Right, Qt::ShiftModifier);
        const std::pair<int, int> selected = SelectionOf(box);
        QCOMPARE(selected, std::make_pair(0, 2));
        QVERIFY(ColouredPixels(Drawn(Surface(box)), SurfaceInside(box)) > 0);

        // `other` is declared before the branch so it lives to the end of the slot. It is still
        // there when the test window is activated again.
        QWidget other;
        if (byTab) {
            Press(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != Widget(box));
        } else {
            ActivateAnother(other);
        }
        QCOMPARE(ColouredPixels(Drawn(Surface(box)), SurfaceInside(box)), 0);

        if (byTab) {
            Press(Qt::Key_Tab, Qt::ShiftModifier);
        } else {
            ActivateAgain();
        }
        // When the focus comes back, the selection is the same two characters, not the whole text,
        // and it is drawn again.
        QCOMPARE(QApplication::focusWidget(), Widget(box));
        QCOMPARE(SelectionOf(box), selected);
        QVERIFY(ColouredPixels(Drawn(Surface(box)), SurfaceInside(box)) > 0);
    }

    void caretIsDrawnInAFocusedReadOut_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("afterText");
        // End puts the caret after "123", Home before it. afterText says on which side of the ink
        // the caret is expected.
        QTest::newRow("End") << Qt::Key_End << true;
        QTest::newRow("Home") << Qt::Key_Home << false;
    }

    void caretIsDrawnInAFocusedReadOut() {
        QFETCH(Qt::Key, key);
        QFETCH(bool, afterText);
        // Held for the whole slot, so both drawings below are taken under it.
        const SteadyCaret steady;
        QVERIFY(OpenActive());
        window_->WriteText(kReadOutA, "123");
        QWidget* box = Widget(kReadOutA);
        Focus(kReadOutA);
        Press(key);
        const QImage focused = Drawn(box);
        // The unfocused drawing of the same box is taken after the focus moves to the compute
        // button. The caret's columns are found by comparing it with the focused drawing inside
        // the box's inner area.
        Focus(kCompute);
        const QImage unfocused = Drawn(box);
        const QRect area = Inside(box);
        const std::vector<int> caret =
            CaretColumns(focused, unfocused, area, box->fontMetrics().height() / 2);
        QVERIFY2(!caret.empty(), "a focused read-out should draw a caret");
        // At most two columns, so a wider difference, such as a selection, fails here.
        QVERIFY2(caret.size() <= 2, "the caret should be a thin line");
        const std::vector<int> text = InkColumns(unfocused, area);
        QVERIFY(!text.empty());
        if (afterText) {
            // With End the caret starts at or right of the last ink column. With Home it ends at
            // or left of the first.
            QVERIFY(caret.front() >= text.back());
        } else {
            QVERIFY(caret.back() <= text.front());
        }
    }

    void screenReaderMeetsTheWindowAsAWindow() {
        QVERIFY(OpenActive());
        QAccessibleInterface* form = QAccessible::queryAccessibleInterface(window_->Widget());
        QVERIFY(form);
        // Not a client area: AT-SPI would show a filler where a screen reader looks for
        // the frame and its title.
        QCOMPARE(form->role(), QAccessible::Window);
        QCOMPARE(form->text(QAccessible::Name), QStringLiteral("测试窗口"));
        QVERIFY(form->state().active);
        QCOMPARE(form->childCount(), int(TestDefinition().controls.size()));
        QAccessibleInterface* input = QAccessible::queryAccessibleInterface(Input());
        QCOMPARE(input->parent(), form);
    }

    void readOutBoxShowsTheBeginning() {
        QVERIFY(OpenActive());
        // A value longer than the box can show.
        window_->WriteText(kReadOutA, "0.5163977794943222");
        auto* box = qobject_cast<QLineEdit*>(Widget(kReadOutA));
        // Cursor position 0 means the start of the number is what shows.
        QCOMPARE(box->cursorPosition(), 0);
        QCOMPARE(Bytes(window_->ReadText(kReadOutA)), QByteArray("0.5163977794943222"));
        // Typing into it changes nothing, but its text can be selected.
        Focus(kReadOutA);
        rec_->log.clear();
        // Typing and Backspace leave the read-only text as it was and raise no event. Ctrl+A still
        // selects all of it.
        Press(Qt::Key_9);
        Press(Qt::Key_Backspace);
        QCOMPARE(Bytes(window_->ReadText(kReadOutA)), QByteArray("0.5163977794943222"));
        QCOMPARE(LogText(rec_->log), QString());
        Press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), QStringLiteral("0.5163977794943222"));
    }

    // --- Focus and keys -------------------------------------------------------------------

    void focusStartsOnFirstOfFocusOrder() {
        QVERIFY(OpenActive());
        // The compute button is the first entry of kFocusOrder, which the tab walk below treats as
        // index 0.
        QCOMPARE(QApplication::focusWidget(), Widget(kCompute));
    }

    void tabWalksTheFocusOrder_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers() << true;
        // X11 delivers Shift+Tab as Backtab with Shift held. Both spellings must step backwards.
        QTest::newRow("Shift+Backtab (as X11 sends it)")
            << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Shift+Tab")
            << Qt::Key_Tab << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }

    void tabWalksTheFocusOrder() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, forward);
        QVERIFY(OpenActive());
        // Two full rounds cross the wrap-around, forward from the last control to the first or
        // backward from the first to the last.
        const int count = static_cast<int>(kFocusOrder.size());
        int at = 0;
        // Twice round, to cross the wrap-around both ways.
        for (int step = 1; step <= 2 * count; ++step) {
            Press(key, modifiers);
            // Adding count before the second modulo keeps the index in range when stepping back
            // from 0. With five controls: (0 − 1) % 5 = −1, then −1 + 5 = 4, and 4 % 5 = 4, the
            // last control.
            at = ((at + (forward ? 1 : -1)) % count + count) % count;
            QCOMPARE(QApplication::focusWidget(),
                     Widget(kFocusOrder[static_cast<std::size_t>(at)]));
        }
        QCOMPARE(LogText(rec_->log), QStringLiteral("created"));  // no clicks, no edits
    }

    void tabInInputBoxMovesOnAndTypesNothing() {
        QVERIFY(OpenActive());
        Focus(kInput);
        Press(Qt::Key_1);
        rec_->log.clear();
        // Tab in the multi-line input box moves the focus on to the read-out. It inserts no tab
        // character and raises no event, so the box keeps "1".
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Widget(kReadOutA));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("1"));
        QCOMPARE(LogText(rec_->log), QString());
    }

    void enterReachesOnlyTheInputBox_data() {
        QTest::addColumn<ControlId>("focus");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("expectedLog");
        const QString nothing;
        // The same four focus targets are tried with both the main Return key and keypad Enter.
        // Only the input box reacts, with one changed event.
        for (const auto& [name, key] :
             {std::pair{"Return", Qt::Key_Return}, std::pair{"keypad Enter", Qt::Key_Enter}}) {
            QTest::addRow("%s on compute button", name) << kCompute << key << nothing;
            QTest::addRow("%s on clear button", name) << kClear << key << nothing;
            QTest::addRow("%s on read-out box", name) << kReadOutA << key << nothing;
            QTest::addRow("%s in input box", name)
                << kInput << key << QStringLiteral("changed:input");
        }
    }

    void enterReachesOnlyTheInputBox() {
        QFETCH(ControlId, focus);
        QFETCH(Qt::Key, key);
        QFETCH(QString, expectedLog);
        QVERIFY(OpenActive());
        window_->WriteText(kReadOutA, "3");
        Focus(focus);
        rec_->log.clear();
        // Keypad Enter is sent with KeypadModifier, as a keypad key arrives.
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        Press(key, modifiers);
        QCOMPARE(LogText(rec_->log), expectedLog);
        QCOMPARE(QApplication::focusWidget(), Widget(focus));  // Enter moves no focus
        // The input box gains "\r\n" only when it had the focus. The read-out keeps its "3" in
        // every row.
        QCOMPARE(Bytes(window_->ReadText(kInput)),
                 focus == kInput ? QByteArray("\r\n") : QByteArray());
        QCOMPARE(Bytes(window_->ReadText(kReadOutA)), QByteArray("3"));
    }

    void spaceClicksTheFocusedButton_data() {
        QTest::addColumn<ControlId>("button");
        QTest::addColumn<QString>("expectedLog");
        QTest::newRow("compute") << kCompute << QStringLiteral("clicked:compute");
        QTest::newRow("keypad") << kKeypad << QStringLiteral("clicked:keypad");
    }

    void spaceClicksTheFocusedButton() {
        QFETCH(ControlId, button);
        QFETCH(QString, expectedLog);
        QVERIFY(OpenActive());
        // Space on a focused button and a mouse click on it each raise one click, logged the same
        // way.
        Focus(button);
        rec_->log.clear();
        Press(Qt::Key_Space);
        QCOMPARE(LogText(rec_->log), expectedLog);
        rec_->log.clear();
        QTest::mouseClick(Widget(button), Qt::LeftButton);
        QCOMPARE(LogText(rec_->log), expectedLog);
    }

    void escapeClosesFromAnyControl_data() {
        QTest::addColumn<ControlId>("focus");
        // One row per focusable control, named after its control.
        for (const ControlId id : kFocusOrder) QTest::newRow(NameOf(id).c_str()) << id;
    }

    void escapeClosesFromAnyControl() {
        QFETCH(ControlId, focus);
        QVERIFY(OpenActive());
        // Unsaved text in the input box does not stop Escape.
        window_->WriteText(kInput, "unsaved\r\ninput");
        QPointer<QWidget> widget = window_->Widget();
        Focus(focus);
        rec_->log.clear();
        Press(Qt::Key_Escape);
        QVERIFY(!window_->IsOpen());
        QVERIFY(!widget || !widget->isVisible());
        QCOMPARE(LogText(rec_->log), QString());  // nothing asked, nothing confirmed
        FlushDeferredDeletes();
        // After the deferred deletes the widget no longer exists at all.
        QVERIFY(!widget);
    }

    // Arrow keys on a push button neither move the focus nor click it.
    void arrowKeysOnAButtonMoveNoFocus_data() {
        QTest::addColumn<ControlId>("button");
        QTest::addColumn<Qt::Key>("key");
        // Every push button is paired with each of the four arrow keys. QKeySequence names the key
        // in the row title.
        for (const ControlId button : {kCompute, kClear, kKeypad}) {
            for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
                QTest::addRow("%s, %s", NameOf(button).c_str(),
                              qPrintable(QKeySequence(key).toString()))
                    << button << key;
            }
        }
    }

    void arrowKeysOnAButtonMoveNoFocus() {
        QFETCH(ControlId, button);
        QFETCH(Qt::Key, key);
        QVERIFY(OpenActive());
        Focus(button);
        Press(key);
        // The focus stays on the button and no click is logged.
        QCOMPARE(QApplication::focusWidget(), Widget(button));
        QCOMPARE(LogText(rec_->log), QStringLiteral("created"));
    }

    void keysWithOtherModifiersAreLeftAlone() {
        QVERIFY(OpenActive());
        Focus(kInput);
        // Escape and Return with a modifier do nothing special. Shift+Escape and Alt+Return leave
        // the window open, and Ctrl+Tab types no tab into the input box.
        Press(Qt::Key_Escape, Qt::ShiftModifier);
        Press(Qt::Key_Return, Qt::AltModifier);
        QVERIFY(window_->IsOpen());
        Press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Bytes(window_->ReadText(kInput)).contains('\t'), false);
        Focus(kCompute);
        // On a button, Alt+Escape neither closes the window, and Shift+Return and Ctrl+Return
        // raise no click.
        Press(Qt::Key_Escape, Qt::AltModifier);
        Press(Qt::Key_Return, Qt::ShiftModifier);
        Press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(window_->IsOpen());
        QCOMPARE(LogText(rec_->log), QStringLiteral("created"));
    }

    void closeDestroysTheWindow() {
        QVERIFY(OpenActive());
        QPointer<QWidget> widget = window_->Widget();
        window_->Close();
        QVERIFY(!window_->IsOpen());
        QVERIFY(!window_->Widget());
        // The second Close finds the window already closed and does nothing.
        window_->Close();  // twice is harmless
        FlushDeferredDeletes();
        QVERIFY(!widget);
    }

    void closeFromInsideAHandler() {
        QVERIFY(OpenActive());
        // Close called from a click handler does not cut the handler short. The log still ends
        // with "clicked:clear:end".
        rec_->onClear = [&] { rec_->window->Close(); };
        QTest::mouseClick(Widget(kClear), Qt::LeftButton);
        QCOMPARE(LogText(rec_->log), QStringLiteral("created, clicked:clear, clicked:clear:end"));
        QVERIFY(!window_->IsOpen());
    }

    void focusComesBackOnReactivation() {
        QVERIFY(OpenActive());
        Focus(kReadOutA);
        QWidget other;
        ActivateAnother(other);
        // After another widget takes and gives back activation, the focus returns to the read-out,
        // not to the first control of the focus order.
        ActivateAgain();
        QCOMPARE(QApplication::focusWidget(), Widget(kReadOutA));
    }

    // --- Look, place and size -------------------------------------------------------------

    void controlsArePlacedAsDefined_data() {
        QTest::addColumn<int>("index");
        const auto& controls = TestDefinition().controls;
        // One row per defined control, passed by index into TestDefinition().controls.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QTest::newRow(NameOf(controls[i].id).c_str()) << static_cast<int>(i);
        }
    }

    void controlsArePlacedAsDefined() {
        QFETCH(int, index);
        QVERIFY(OpenActive());
        const auto& definition = TestDefinition().controls[static_cast<std::size_t>(index)];
        QWidget* control = Widget(definition.id);
        QVERIFY(control);
        // Each control is a direct child of the window and sits at exactly the definition's left,
        // top, width and height. Its object name and accessible name are the definition's UTF-8
        // strings.
        QCOMPARE(control->parentWidget(), window_->Widget());
        QCOMPARE(control->geometry(),
                 QRect(definition.left, definition.top, definition.width, definition.height));
        QCOMPARE(
            control->objectName(),
            QString::fromUtf8(definition.name.data(), static_cast<int>(definition.name.size())));
        QCOMPARE(control->accessibleName(),
                 QString::fromUtf8(definition.accessibleName.data(),
                                   static_cast<int>(definition.accessibleName.size())));
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
        const bool takesFocus = definition.kind != ControlKind::Label;
        // Every kind except Label takes focus.
        QCOMPARE(control->focusPolicy() != Qt::NoFocus, takesFocus);
    }

    void windowHasFixedOuterSizeAndIsCentred() {
        QVERIFY(OpenActive());
        QWidget* window = window_->Widget();
        QCOMPARE(window->windowTitle(), QStringLiteral("测试窗口"));
        // The outer frame, title bar included, is a fixed 284 by 258.
        QCOMPARE(window->frameGeometry().size(), QSize(284, 258));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred within the primary screen. For example, on a 1920 by 1080 screen at the origin:
        // x = (1920 − 284) / 2 = 818 and y = (1080 − 258) / 2 = 411, with integer division.
        const QPoint centred(screen.x() + (screen.width() - 284) / 2,
                             screen.y() + (screen.height() - 258) / 2);
        QCOMPARE(window->frameGeometry().topLeft(), centred);
        // Equal minimum and maximum sizes keep the window at one size. The flags drop only the
        // maximise button and keep minimise, close and the system menu.
        QCOMPARE(window->minimumSize(), window->maximumSize());  // not resizable
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
        QVERIFY(window->isWindow() && !window->parentWidget());
        QVERIFY(window->autoFillBackground());
        // The classic light face of its own, whatever the desktop's palette.
        QCOMPARE(window->palette().color(QPalette::Window), kButtonFace);
        QCOMPARE(window->palette().color(QPalette::Button), kButtonFace);
        QCOMPARE(window->palette().color(QPalette::ButtonText), QColor(Qt::black));
        QVERIFY(!window->windowIcon().isNull());
    }

    // Qt's own frame under Wayland (its bradient decoration) draws a maximise button whatever
    // the window's flags, and maximises on it or on a double click of the title bar: the
    // window that cannot be resized refuses the state, keeping its size and place.
    void refusesToBeMaximised_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    }

    void refusesToBeMaximised() {
        QFETCH(int, state);
        QVERIFY(OpenActive());
        QWidget* window = window_->Widget();
        // Taken before the state request, to show the place and size are restored exactly.
        const QRect frame = window->frameGeometry();
        // As the frame asks for it: through the platform window.
        window->windowHandle()->setWindowStates(Qt::WindowStates(state));
        // The refusal can arrive through the event loop, so QTRY_COMPARE polls until the platform
        // window is back in no state.
        QTRY_COMPARE(window->windowHandle()->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(window->windowState(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(window->frameGeometry(), frame);
    }

    void labelsArePlainBlackTextOnButtonFace() {
        QVERIFY(OpenActive());
        auto* ampersand = qobject_cast<QLabel*>(Widget(kAmpersandLabel));
        QVERIFY(ampersand);
        // Plain text format: the '&' makes no mnemonic, and the "<b>" written next is shown as it
        // stands, not as bold.
        QCOMPARE(ampersand->textFormat(), Qt::PlainText);
        QCOMPARE(ampersand->text(), QStringLiteral("R&D"));  // no mnemonic made of '&'
        QCOMPARE(Bytes(window_->ReadText(kAmpersandLabel)), QByteArray("R&D"));
        window_->WriteText(kAmpersandLabel, "<b>bold</b>");
        QCOMPARE(ampersand->text(), QStringLiteral("<b>bold</b>"));
        QCOMPARE(ampersand->textFormat(), Qt::PlainText);

        // All three labels fill their background with the button face and use black text in the
        // default GUI font.
        for (const ControlId id : {kAmpersandLabel, kMeanLabel, kCountLabel}) {
            auto* label = qobject_cast<QLabel*>(Widget(id));
            QVERIFY(label->autoFillBackground());
            QCOMPARE(label->palette().color(QPalette::Window), kButtonFace);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            QCOMPARE(label->font(), DefaultGuiFont());
        }
        auto* single = qobject_cast<QLabel*>(Widget(kMeanLabel));
        // The mean label is a single line, right-aligned and vertically centred. The count label
        // is aligned top-left and word-wraps.
        QCOMPARE(single->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!single->wordWrap());
        auto* wrapped = qobject_cast<QLabel*>(Widget(kCountLabel));
        QCOMPARE(wrapped->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(wrapped->wordWrap());
        // The Chinese caption needs more than one line in 80 pixels, so it breaks between
        // characters rather than running out of the label.
        QVERIFY(wrapped->heightForWidth(80) > wrapped->fontMetrics().height());
    }

    void buttonsShareOneFontAndAreNeverDefault() {
        QVERIFY(OpenActive());
        for (const ControlId id : {kCompute, kClear, kKeypad}) {
            auto* button = qobject_cast<QPushButton*>(Widget(id));
            QVERIFY(button);
            // Neither default nor auto-default. This is why Return on a focused button clicks
            // nothing in enterReachesOnlyTheInputBox.
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
            // All three buttons use a 24-pixel font of normal weight, neither italic nor
            // underlined.
            QCOMPARE(button->font().pixelSize(), 24);
            QCOMPARE(button->font().weight(), QFont::Normal);
            QVERIFY(!button->font().italic() && !button->font().underline());
        }
        QCOMPARE(qobject_cast<QPushButton*>(Widget(kCompute))->text(), QStringLiteral("计 算"));
        // ReadText gives a caption back as GBK bytes, like the label texts.
        QCOMPARE(Bytes(window_->ReadText(kClear)), Bytes(Gbk("清 空")));
        // An ampersand in a caption is shown as itself and makes no shortcut.
        window_->WriteText(kKeypad, "A&B");
        // After "A&B" is written, the button has no shortcut, and reading it back gives "A&B"
        // unchanged.
        QCOMPARE(qobject_cast<QPushButton*>(Widget(kKeypad))->shortcut(), QKeySequence());
        QCOMPARE(Bytes(window_->ReadText(kKeypad)), QByteArray("A&B"));
    }

    void editBoxesAreBlackOnWhite() {
        QVERIFY(OpenActive());
        for (const ControlId id : {kInput, kReadOutA, kReadOutB}) {
            QWidget* box = Widget(id);
            // The input box and both read-outs draw black text on white in the default GUI font.
            QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::black));
            QCOMPARE(box->font(), DefaultGuiFont());
        }
        // Only the read-out is read-only. The input box wraps long lines and never shows a
        // vertical scroll bar.
        QVERIFY(qobject_cast<QLineEdit*>(Widget(kReadOutA))->isReadOnly());
        QVERIFY(!Input()->IsReadOnly());
        QVERIFY(LongLinesWrap(*Input()));
        QCOMPARE(Input()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // --- Message box and application --------------------------------------------------------

    void showMessageIsAnApplicationModalInformationBox() {
        QString title, text;
        int buttons = -1;
        bool okButton = false, information = false, applicationModal = false, noParent = false;
        bool closedByUs = false;
        // ShowMessage blocks in the box's own loop until the box is closed. This lambda is
        // therefore queued before the call, and it queues itself again with singleShot(0) until
        // the modal box exists. It captures `intercept` by reference, and that variable lives
        // until the slot ends.
        std::function<void()> intercept = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {  // not up yet: look again on the next pass of the loop
                QTimer::singleShot(0, this, intercept);
                return;
            }
            title = box->windowTitle();
            text = box->text();
            buttons = static_cast<int>(box->buttons().size());
            okButton = box->button(QMessageBox::Ok) != nullptr;
            information = box->icon() == QMessageBox::Information;
            applicationModal = box->windowModality() == Qt::ApplicationModal;
            noParent = box->parentWidget() == nullptr;
            closedByUs = true;
            // The box's properties are recorded before its only button is clicked. After the click
            // ShowMessage returns and the box is gone.
            QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
        };
        QTimer::singleShot(0, this, intercept);
        // The text is given as GBK bytes. The box shows it decoded, with "<b>&" kept as literal
        // characters in its text.
        quorvel::window::ShowMessage(Gbk("请输入要计算的数据 <b>&"));
        QVERIFY(closedByUs);  // it returned only after the box was closed
        QCOMPARE(title, QStringLiteral("信息："));
        QCOMPARE(text, QStringLiteral("请输入要计算的数据 <b>&"));
        QCOMPARE(buttons, 1);
        QVERIFY(okButton);
        QVERIFY(information);
        QVERIFY(applicationModal);
        QVERIFY(noParent);
    }

    void applicationIdentifiesTheProgram() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quorvel"));
        // The desktop file name is the build's QUORVEL_APP_ID. The application icon must offer 32
        // by 32, and the bundled resource image is 32 by 32 with an alpha channel.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(QUORVEL_APP_ID));
        QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
        const QImage icon(QStringLiteral(":/quorvel/quorvel.png"));
        QCOMPARE(icon.size(), QSize(32, 32));
        QVERIFY(icon.hasAlphaChannel());
    }

    void messageLoopEndsWhenTheLastWindowCloses() {
        QVERIFY(OpenActive());
        // The Escape is queued so that it is pressed once RunMessageLoop is running. Closing the
        // last window then ends the loop with 0.
        QTimer::singleShot(0, this, [this] { Press(Qt::Key_Escape); });
        QCOMPARE(application_->RunMessageLoop(), 0);
        QVERIFY(!window_->IsOpen());
        // With no window open there is no loop to run.
        QCOMPARE(application_->RunMessageLoop(), 0);
    }

public:
    // Null until main sets it. Of the slots shown, only messageLoopEndsWhenTheLastWindowCloses
    // uses it.
    quorvel::window::Application* application_ = nullptr;
};

int main(int argc, char** argv) {
    // The Application is built before the test object and lives until qExec returns. Its address
    // is handed to the test so the slot can run its message loop.
    quorvel::window::Application application(argc, argv);
    TestWindow test;
    test.application_ = &application;
    // Records this source file's directory, so that Qt Test can find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"

// The input box driven through real widgets, in the test window (window_fixture.h): how text
// comes in and is read, counted and heard, its keys, input methods, menu and undo, and its
// long lines, kept in rows of its width by soft breaks that are no part of the text.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QtTest>

#include "core/platform/codepage/codepage.h"
#include "core/text/text.h"
#include "window_fixture.h"

using namespace window_test;

// Every test function opens the window through the fixture and works on the input box through
// rec_, which records the changes the program is told of and the text and count it saw at each
// one.
class TestInputBox : public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    // Each Qt slot hands over to the fixture's own step of the same name, so every test function
    // runs between Init and Cleanup.
    void initTestCase() { InitTestCase(); }
    void cleanupTestCase() { CleanupTestCase(); }
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void pasteRaisesOnce_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QByteArray>("expected");
        // The expected value is the GBK bytes the program sees, with every line break as CR LF.
        // For example "1\n2\n3\n4" arrives as "1\r\n2\r\n3\r\n4".
        QTest::newRow("LF lines") << QStringLiteral("1\n2\n3\n4") << QString()
                                  << QByteArray("1\r\n2\r\n3\r\n4");
        QTest::newRow("CR LF lines")
            << QStringLiteral("1\r\n2\r\n3\r\n") << QString() << QByteArray("1\r\n2\r\n3\r\n");
        // A lone CR ends a line as well, as do the Unicode line and paragraph separators.
        QTest::newRow("lone CR") << QStringLiteral("1\r2") << QString() << QByteArray("1\r\n2");
        // "4\r\r" becomes two breaks because each lone CR ends a line of its own, giving
        // "4\r\n\r\n".
        QTest::newRow("LF, lone CR and CR LF mixed")
            << QStringLiteral("1\n2\r3\r\n4\r\r") << QString()
            << QByteArray("1\r\n2\r\n3\r\n4\r\n\r\n");
        QTest::newRow("U+2028 and U+2029")
            << QStringLiteral("1\u20282\u20293") << QString() << QByteArray("1\r\n2\r\n3");
        // A byte-order mark is dropped at the start only; inside, GBK has no such character.
        QTest::newRow("byte-order mark at the start")
            << QStringLiteral("\uFEFF5\n6\uFEFF") << QString() << QByteArray("5\r\n6?");
        // The no-break space reads as a plain space in the middle of a line and also alone on the
        // last line.
        QTest::newRow("no-break space")
            << QStringLiteral("1\u00A02\n\u00A0") << QString() << QByteArray("1 2\r\n ");
        // With HTML on the clipboard next to the plain text, only the plain text counts: the tags
        // and the unfinished table are dropped.
        QTest::newRow("rich text pastes as plain")
            << QStringLiteral("5\n6") << QStringLiteral("<b>5</b><br><i>6</i><table><tr><td>x")
            << QByteArray("5\r\n6");
        QTest::newRow("Chinese") << QStringLiteral("数据\n一") << QString()
                                 << Bytes(Gbk("数据\r\n一"));
        // The editor ends a paste at a NUL; the box reads it as '?' and keeps what follows.
        QTest::newRow("NUL") << QString("1") + QChar(0) + "2\n" + QChar(0) + "\n3" << QString()
                             << QByteArray("1?2\r\n?\r\n3");
    }

    void pasteRaisesOnce() {
        QFETCH(QString, plain);
        QFETCH(QString, html);
        QFETCH(QByteArray, expected);
        QVERIFY(OpenActive());
        // The clipboard takes ownership in setMimeData, so the unique_ptr keeps it only until that
        // call.
        auto mime = std::make_unique<QMimeData>();
        mime->setText(plain);
        if (!html.isEmpty()) mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
        Focus(kInput);
        // Both records are cleared after the setup, so the comparisons see only what the paste
        // caused.
        rec_->log.clear();
        rec_->inputSeen.clear();
        Press(Qt::Key_V, Qt::ControlModifier);
        // A paste of several lines is a single change for the program, not one change per line or
        // per piece.
        QCOMPARE(LogText(rec_->log), QStringLiteral("changed:input"));
        // at(0) is the text as the program read it at that one change.
        QCOMPARE(Bytes(rec_->inputSeen.at(0)), expected);
    }

    // A drop takes the same road as a paste, also one that carries a file's URL.
    void dropInsertsTextOnce_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("lines") << QStringLiteral("7\r8\n9\u2029") << QString()
                               << QByteArray("7\r\n8\r\n9\r\n");
        // A URL alone is inserted as its own text, exactly as it was given.
        QTest::newRow("a file's URL") << QString() << QStringLiteral("file:///tmp/data.txt")
                                      << QByteArray("file:///tmp/data.txt");
        QTest::newRow("NUL") << QString("7") + QChar(0) + "\n8" << QString()
                             << QByteArray("7?\r\n8");
        // Neither column set: the test offers the text only under the UTF-8 MIME type.
        QTest::newRow("UTF-8 text alone") << QString() << QString() << Bytes(Gbk("数据\r\n1"));
    }

    void dropInsertsTextOnce() {
        QFETCH(QString, plain);
        QFETCH(QString, url);
        QFETCH(QByteArray, expected);
        QVERIFY(OpenActive());
        QMimeData mime;
        if (!plain.isEmpty()) mime.setText(plain);
        if (!url.isEmpty()) mime.setUrls({QUrl(url)});
        // As some programs offer text: in UTF-8, and in no other form.
        if (plain.isEmpty() && url.isEmpty()) {
            // The literal's bytes go in unconverted and are expected back as "数据" in GBK, so the
            // box must read this format as UTF-8.
            mime.setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray("数据\n1"));
        }
        rec_->log.clear();
        rec_->inputSeen.clear();
        // A QAbstractScrollArea receives drag and drop events on its viewport, so they are sent
        // there rather than to the box itself.
        QWidget* target = Input()->viewport();
        const QPoint at(10, 10);
        // Enter, move and drop come in the order of a real drag, and each one must be accepted for
        // the next to mean anything.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(LogText(rec_->log), QStringLiteral("changed:input"));
        QCOMPARE(Bytes(rec_->inputSeen.at(0)), expected);
    }

    void inputMethodCommitIsOneChange() {
        QVERIFY(OpenActive());
        Focus(kInput);
        // "1" is written and End puts the caret after it, so the commit must append to it.
        window_->WriteText(kInput, "1");
        Press(Qt::Key_End);
        rec_->log.clear();
        rec_->inputSeen.clear();
        // Text still being composed is no change of the user's; its commit is one.
        for (const char* preedit : {"s", "sh", "shu"}) {
            QInputMethodEvent composing(QString::fromLatin1(preedit), {});
            QCoreApplication::sendEvent(Input(), &composing);
        }
        // Three preedit updates while composing, and still no change at all for the program.
        QCOMPARE(LogText(rec_->log), QString());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("数据"));
        QCoreApplication::sendEvent(Input(), &commit);
        QCOMPARE(LogText(rec_->log), QStringLiteral("changed:input"));
        QCOMPARE(Bytes(rec_->inputSeen.at(0)), Bytes(Gbk("1数据")));
        // A committed line break is the box's line break.
        QInputMethodEvent lines;
        // The LF and the lone CR each become a CR LF break. The whole commit counts as one change,
        // which brings the log to two.
        lines.setCommitString(QStringLiteral("\n2\r3"));
        QCoreApplication::sendEvent(Input(), &lines);
        QCOMPARE(rec_->log.size(), std::size_t{2});
        QCOMPARE(Bytes(window_->ReadText(kInput)), Bytes(Gbk("1数据\r\n2\r\n3")));
        // An input method asks about the caret's line only.
        QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImCursorPosition);
        QCoreApplication::sendEvent(Input(), &query);
        QCOMPARE(query.value(Qt::ImSurroundingText).toString(), QStringLiteral("3"));
        QCOMPARE(query.value(Qt::ImCursorPosition).toInt(), 1);
    }

    void inputMethodEventsCombine_data() {
        // The columns describe one input method event, given after "你好" has been written with the
        // caret at its end and, in some rows, after an earlier preedit.
        QTest::addColumn<QString>("written");  // the caret at its end
        QTest::addColumn<QString>("earlier");  // composed before the event
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<int>("replaceFrom");  // from the caret
        QTest::addColumn<int>("replaceLength");
        QTest::addColumn<QString>("shown");  // with what is being composed
        QTest::addColumn<QString>("kept");   // once that is withdrawn
        QTest::addColumn<int>("caret");      // then
        QTest::addColumn<int>("edits");
        const QString text = QStringLiteral("你好");
        const QString none;
        // Every row starts from the same written text, "你好", so the rows differ only in the event
        // they send.
        const auto row = [&](const char* name, const QString& earlier, const char* commit,
                             const char* preedit, int from, int length, const char* shown,
                             const char* kept, int caret, int edits) {
            QTest::newRow(name) << text << earlier << QString::fromUtf8(commit)
                                << QString::fromUtf8(preedit) << from << length
                                << QString::fromUtf8(shown) << QString::fromUtf8(kept) << caret
                                << edits;
        };
        const QString ni = QStringLiteral("ni");
        // name, earlier, commit, preedit, replace from, length, shown, kept, caret, edits
        row("nothing", none, "", "", 0, 0, "你好", "你好", 2, 0);
        row("preedit", none, "", "hao", 0, 0, "你好hao", "你好", 2, 0);
        row("preedit replaces preedit", ni, "", "hao", 0, 0, "你好hao", "你好", 2, 0);
        row("preedit withdrawn", ni, "", "", 0, 0, "你好", "你好", 2, 0);
        row("commit", none, "你", "", 0, 0, "你好你", "你好你", 3, 1);
        row("commit ends preedit", ni, "你", "", 0, 0, "你好你", "你好你", 3, 1);
        row("commit and preedit", none, "你", "hao", 0, 0, "你好你hao", "你好你", 3, 1);
        row("commit ends preedit, starts another", ni, "你", "hao", 0, 0, "你好你hao", "你好你", 3,
            1);
        row("commit replaces all before", none, "X", "", -2, 2, "X", "X", 1, 1);
        // The replacement counts from the caret at 2: from -1, length 1 takes "好", and "X" takes
        // its place, leaving "你X" with the caret at 2.
        row("commit replaces one before", none, "X", "", -1, 1, "你X", "你X", 2, 1);
        row("commit replaces the first", none, "X", "", -2, 1, "X好", "X好", 2, 1);
        row("commit replaces, preedit gone", ni, "X", "", -2, 2, "X", "X", 1, 1);
        row("commit replaces and preedit", ni, "X", "hao", -1, 1, "你Xhao", "你X", 2, 1);
        row("replacement removes", none, "", "", -1, 1, "你", "你", 1, 1);
        row("replacement removes, preedit", none, "", "hao", -1, 1, "你hao", "你", 1, 1);
        // A replacement of length 0 at -2 inserts "X" before "你". The caret stays at the text's
        // end, which is now offset 3.
        row("commit at an earlier place", none, "X", "", -2, 0, "X你好", "X你好", 3, 1);
        // From -5 with length 9 reaches beyond both ends of the two characters; the whole text is
        // replaced, leaving "X" with the caret at 1.
        row("replacement beyond the text", none, "X", "", -5, 9, "X", "X", 1, 1);
        // The text kept, "你好1\n2", has five characters, yet the caret is at 6: in the box's
        // offsets the line break counts as two, CR and LF.
        row("commit with a line break", none, "1\n2", "hao", 0, 0, "你好1\n2hao", "你好1\n2", 6, 1);
    }

    void inputMethodEventsCombine() {
        QFETCH(QString, written);
        QFETCH(QString, earlier);
        QFETCH(QString, commit);
        QFETCH(QString, preedit);
        QFETCH(int, replaceFrom);
        QFETCH(int, replaceLength);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        QFETCH(int, caret);
        QFETCH(int, edits);
        QVERIFY(OpenActive());
        window_->WriteText(kInput, detail::TextFromQString(written));
        Focus(kInput);
        // Ctrl+End puts the caret at the end of the whole text, where every row's replacement
        // offsets are counted from.
        Press(Qt::Key_End, Qt::ControlModifier);
        if (!earlier.isEmpty()) {
            QInputMethodEvent composing(earlier, {});
            // The earlier preedit is sent before the log is cleared, so it cannot count toward the
            // edits.
            QCoreApplication::sendEvent(Input(), &composing);
        }
        rec_->log.clear();
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit, replaceFrom, replaceLength);
        QCoreApplication::sendEvent(Input(), &event);
        // Shown with what is being composed, which is not yet part of the text.
        QCOMPARE(QString::fromUtf8(RawInput()).replace("\r\n", "\n"), shown);
        QCOMPARE(Input()->PlainText(), kept);
        QCOMPARE(static_cast<int>(rec_->log.size()), edits);
        // An event with neither commit nor preedit withdraws what was being composed.
        QInputMethodEvent withdrawn;
        QCoreApplication::sendEvent(Input(), &withdrawn);
        QCOMPARE(Input()->PlainText(), kept);
        QCOMPARE(Input()->CaretOffset(), caret);
        QCOMPARE(static_cast<int>(rec_->log.size()), edits);  // withdrawing is no edit
        // A commit, with whatever it replaced, is one step of undo.
        QCOMPARE(Input()->CanUndo(), edits > 0);
        // A single undo brings back exactly what was written, even after a replacement of the
        // whole text. Rows without an edit have nothing to undo, so the text is unchanged anyway.
        Input()->Undo();
        QCOMPARE(Input()->PlainText(), written);
    }

    void inputMethodCommitIsItsOwnUndoStep() {
        QVERIFY(OpenActive());
        Focus(kInput);
        Press(Qt::Key_1);
        Press(Qt::Key_2);
        Press(Qt::Key_Return);
        QInputMethodEvent composing(QStringLiteral("ni hao"), {});
        QCoreApplication::sendEvent(Input(), &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你好"));
        QCoreApplication::sendEvent(Input(), &commit);
        QCOMPARE(Input()->PlainText(), QStringLiteral("12\n你好"));
        // Undo removes only the committed "你好"; the typed "12" and the Return before it stay.
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Input()->PlainText(), QStringLiteral("12\n"));
        // Ctrl+Shift+Z redoes the commit.
        Press(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(Input()->PlainText(), QStringLiteral("12\n你好"));
    }

    void preeditIsDrawn_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replaceFrom");
        QTest::addColumn<int>("replaceLength");
        QTest::newRow("preedit alone") << QString() << QString() << 0 << 0;
        QTest::newRow("after a commit") << QString() << QStringLiteral("1") << 0 << 0;
        // "5" is replaced by the commit "1" while "888" is being composed, so the preedit must be
        // drawn after a replacement too.
        QTest::newRow("after a replacement")
            << QStringLiteral("5") << QStringLiteral("1") << -1 << 1;
    }

    void preeditIsDrawn() {
        QFETCH(QString, written);
        QFETCH(QString, commit);
        QFETCH(int, replaceFrom);
        QFETCH(int, replaceLength);
        QVERIFY(OpenActive());
        window_->WriteText(kInput, detail::TextFromQString(written));
        Focus(kInput);
        Press(Qt::Key_End, Qt::ControlModifier);
        const QString preedit = QStringLiteral("888");
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit, replaceFrom, replaceLength);
        QCoreApplication::sendEvent(Input(), &event);
        const QRect area = Input()->viewport()->rect();
        // The columns that have ink in what the viewport draws, counted while composing and again
        // after the preedit is withdrawn.
        const std::size_t composing = InkColumns(Drawn(Input()->viewport()), area).size();
        QInputMethodEvent withdrawn;
        QCoreApplication::sendEvent(Input(), &withdrawn);
        const std::size_t committed = InkColumns(Drawn(Input()->viewport()), area).size();
        // The preedit's three digits take some ten columns of ink at the least; a caret is one.
        const auto digits =
            static_cast<std::size_t>(Input()->fontMetrics().horizontalAdvance(preedit) / 2);
        QVERIFY2(composing >= committed + digits,
                 qPrintable(QStringLiteral("%1 columns of ink while composing, %2 without")
                                .arg(composing)
                                .arg(committed)));
    }

    // --- Reading text ---------------------------------------------------------------------

    void readGivesCrLfLineBreaks_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("one line") << QByteArray("12") << QByteArray("12");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
        // A lone LF written by the program is read back as CR LF.
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("mixed") << QByteArray("a\nb\r\nc") << QByteArray("a\r\nb\r\nc");
        QTest::newRow("empty middle line")
            << QByteArray("12\r\n\r\n13") << QByteArray("12\r\n\r\n13");
        QTest::newRow("trailing break") << QByteArray("12\r\n") << QByteArray("12\r\n");
        // Texts made only of breaks round-trip exactly, the last one included.
        QTest::newRow("only a break") << QByteArray("\r\n") << QByteArray("\r\n");
        QTest::newRow("two breaks") << QByteArray("\r\n\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("spaces and letters") << QByteArray(" x y ") << QByteArray(" x y ");
        QTest::newRow("Chinese round trip")
            << Bytes(Gbk("平均数\r\n变异系数(CV)")) << Bytes(Gbk("平均数\r\n变异系数(CV)"));
        // GBK trail bytes never look like a line feed, so double-byte text next to line
        // breaks comes back whole.
        QTest::newRow("double-byte around breaks")
            << Bytes(Gbk("数\n据\n")) << Bytes(Gbk("数\r\n据\r\n"));
        // The single byte 0x80 is written and read back unchanged.
        QTest::newRow("euro sign (0x80)") << QByteArray("\x80") << QByteArray("\x80");
        // A long text is converted a stretch at a time: every character must come back
        // whole wherever a stretch ends, inside a run of double-byte characters longer than
        // a stretch too, and one-byte and two-byte characters mixed in one run.
        const QByteArray digits = QByteArray("1234.567\r\n").repeated(30000);
        QTest::newRow("30,000 lines of digits") << digits << digits;
        const QByteArray chinese = Bytes(Gbk("平均数 12.5\r\n")).repeated(20000);
        QTest::newRow("20,000 lines with Chinese") << chinese << chinese;
        // 100,000 bytes of two-byte characters with no one-byte character among them, so a stretch
        // boundary has to fall inside the run.
        const QByteArray longRun = "7\r\n" + Bytes(Gbk("数")).repeated(50000) + "\r\n8";
        QTest::newRow("one run of 50,000 Chinese characters") << longRun << longRun;
        // The leading "7" puts the run at an odd offset, and each repeat mixes a two-byte
        // character with a one-byte one.
        const QByteArray mixedRun = "7" + Bytes(Gbk("数€")).repeated(30000) + "\r\n";
        QTest::newRow("one run of Chinese and euro signs") << mixedRun << mixedRun;
    }

    void readGivesCrLfLineBreaks() {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, read);
        QVERIFY(OpenActive());
        window_->WriteText(kInput, written.toStdString());
        QCOMPARE(Bytes(window_->ReadText(kInput)), read);
    }

    void typedLineBreaksReadAsCrLf_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
        // The keypad Enter key arrives with KeypadModifier set, as it does from a real keypad.
        QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
        // Shift+Enter is left to the box, which inserts a line separator within the line.
        QTest::newRow("Shift+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
        // Ctrl+Return also makes a line break and is not taken as a command.
        QTest::newRow("Ctrl+Return")
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+keypad Enter")
            << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
    }

    void typedLineBreaksReadAsCrLf() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QVERIFY(OpenActive());
        Focus(kInput);
        Press(Qt::Key_4);
        Press(key, modifiers);
        Press(Qt::Key_5);
        // Every key in the rows reads back as the same CR LF, including the separator that
        // Shift+Return inserts.
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("4\r\n5"));
    }

    // The count of lines comes from the box's line index, not from its text: at every change,
    // however it came, it must be what splitting the text read at that moment gives.
    void lineCountIsTheCountOfTheTextRead_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");  // to type: "\n" is Return, "\b" Backspace
        QTest::addColumn<int>("count");
        QTest::newRow("written: nothing") << "write"
                                          << "" << 0;
        QTest::newRow("written: one line") << "write"
                                           << "12" << 1;
        // The rows fix how lines are counted: "" is 0, "12" is 1, "12\r\n" is still 1, "\r\n" is 1
        // and "\r\n\r\n" is 2. A final break adds no line, and empty text has none.
        QTest::newRow("written: final line break adds nothing") << "write"
                                                                << "12\r\n"
                                                                << 1;
        QTest::newRow("written: empty line between") << "write"
                                                     << "12\r\n\r\n13" << 3;
        QTest::newRow("written: one bare line break") << "write"
                                                      << "\r\n"
                                                      << 1;
        QTest::newRow("written: two bare line breaks") << "write"
                                                       << "\r\n\r\n"
                                                       << 2;
        // The lone LF and the lone CR each break a line; the final CR adds no line, so the count
        // is 3.
        QTest::newRow("written: lone LF and lone CR") << "write"
                                                      << "1\n2\r3\r" << 3;
        QTest::newRow("written: Chinese last line") << "write" << QStringLiteral("1\r\n数") << 2;
        // 200 sevens take several rows on screen but are still one line.
        QTest::newRow("written: wrapped on screen") << "write" << QString(200, u'7') << 1;
        QTest::newRow("pasted: LF lines") << "paste"
                                          << "1\n2\n3\n"
                                          << 3;
        QTest::newRow("pasted: lone CR lines") << "paste"
                                               << "1\r2\r\r" << 3;
        QTest::newRow("pasted: separators") << "paste" << QStringLiteral("1\u20282\u2029") << 2;
        // The byte-order mark is dropped, which leaves one bare break and so one line.
        QTest::newRow("pasted: byte-order mark and a line break")
            << "paste" << QStringLiteral("\uFEFF\n") << 1;
        // The paste goes into a box already holding "9"; undoing it returns to "9", one line.
        QTest::newRow("pasted, then undone") << "paste and undo"
                                             << "1\n2\n"
                                             << 1;
        QTest::newRow("typed: two Returns") << "type"
                                            << "12\n\n"
                                            << 2;
        QTest::newRow("typed: one Return") << "type"
                                           << "\n"
                                           << 1;
        // Two Returns followed by two Backspaces take both breaks away again, leaving "12" as one
        // line.
        QTest::newRow("typed: Backspace takes the line break") << "type"
                                                               << "12\n\n\b\b" << 1;
        QTest::newRow("typed: Backspace empties the box") << "type"
                                                          << "1\b" << 0;
        QTest::newRow("committed by an input method") << "commit"
                                                      << "\n2\r3\n"
                                                      << 3;
        QTest::newRow("set through accessibility") << "accessible"
                                                   << "3\n4\n5\n"
                                                   << 3;
    }

    void lineCountIsTheCountOfTheTextRead() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(int, count);
        QVERIFY(OpenActive());
        Focus(kInput);
        // Written before the clearing, because a program's write starts a new history: the undo
        // then takes back only the paste and returns to "9".
        if (how == "paste and undo") window_->WriteText(kInput, "9");
        rec_->inputSeen.clear();
        rec_->inputCounted.clear();
        if (how == "write") {
            // The row's UTF-8 text is converted to GBK first, because WriteText takes the
            // program's bytes.
            window_->WriteText(kInput, Gbk(text.toUtf8().constData()));
        } else if (how.startsWith("paste")) {
            QApplication::clipboard()->setText(text);
            Press(Qt::Key_V, Qt::ControlModifier);
            if (how == "paste and undo") Press(Qt::Key_Z, Qt::ControlModifier);
        } else if (how == "type") {
            Type(text);
        } else if (how == "commit") {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(Input(), &commit);
        } else {
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Input());
            QVERIFY(box && box->editableTextInterface());
            // replaceText(0, 0, …) inserts at the very start without replacing anything.
            box->editableTextInterface()->replaceText(0, 0, text);
        }
        QVERIFY(!rec_->inputSeen.empty());
        // Every change the program was told of must carry a count, including the intermediate
        // steps of typing.
        QCOMPARE(rec_->inputCounted.size(), rec_->inputSeen.size());
        for (std::size_t i = 0; i < rec_->inputSeen.size(); ++i) {
            // Each count must equal the pieces of the text seen at that same change, not only the
            // last one.
            QCOMPARE(rec_->inputCounted[i], quorvel::text::CountPieces(rec_->inputSeen[i], "\r\n"));
        }
        QCOMPARE(window_->CountLines(kInput), static_cast<std::size_t>(count));
    }

    void userTextOutsideGbkReadsAsQuestionMark() {
        QVERIFY(OpenActive());
        // InsertText puts the text in as the user's own, with no GBK conversion on the way.
        Input()->InsertText(QStringLiteral("a\u00A0b\U0001F600c"));
        // A no-break space reads as a space; a character GBK lacks becomes '?'.
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("a b?c"));
    }

    void longUserTextOutsideGbkReadsAsQuestionMarks() {
        QVERIFY(OpenActive());
        // Surrogate pairs at odd positions, so that long texts read a stretch at a time
        // must not part a pair where a stretch ends: each pair is one character, one '?'.
        Input()->InsertText("7" + QStringLiteral("\U0001F600").repeated(40000) +
                            QStringLiteral("\n\u6570\u00A0").repeated(20000));
        // Each surrogate pair reads as a single '?' (40,000 in all). Each following line is CR LF,
        // the two bytes of "数", and a space for the no-break space.
        QCOMPARE(Bytes(window_->ReadText(kInput)),
                 "7" + QByteArray(40000, '?') + ("\r\n" + Bytes(Gbk("数")) + " ").repeated(20000));
    }

    void undoAndRedo() {
        QVERIFY(OpenActive());
        Focus(kInput);
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_2}) Press(key);
        // Typing 1 and 2 and then Backspace leaves "1".
        Press(Qt::Key_Backspace);
        rec_->log.clear();
        rec_->inputSeen.clear();
        // The expected "12", "1", "12", "1" show Ctrl+Y and Ctrl+Shift+Z both redoing, each step
        // reported to the program as a change.
        Press(Qt::Key_Z, Qt::ControlModifier);
        Press(Qt::Key_Y, Qt::ControlModifier);
        Press(Qt::Key_Z, Qt::ControlModifier);
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QByteArrayList seen;
        for (const Text& text : rec_->inputSeen) seen << Bytes(text);
        QCOMPARE(seen, (QByteArrayList{"12", "1", "12", "1"}));
        // A program's write starts a new history: there is nothing to undo after it.
        window_->WriteText(kInput, "5");
        rec_->log.clear();
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(LogText(rec_->log), QString());
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("5"));
    }

    void standardKeysEdit_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QByteArray>("expected");
        const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
        const auto shift = [](Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); };
        const auto plain = [](Qt::Key key) { return QKeyCombination(key); };
        QTest::newRow("select all, delete")
            << QByteArray("1\r\n2") << QList{ctrl(Qt::Key_A), plain(Qt::Key_Delete)}
            << QByteArray();
        // The cut empties the box and the two pastes put the text back twice, the second after the
        // first.
        QTest::newRow("cut all, paste twice")
            << QByteArray("1\r\n2")
            << QList{ctrl(Qt::Key_A), ctrl(Qt::Key_X), ctrl(Qt::Key_V), ctrl(Qt::Key_V)}
            << QByteArray("1\r\n21\r\n2");
        // Ctrl+End goes to the end of "34", Shift+Home selects "34", and the copy is pasted at the
        // start before "12".
        QTest::newRow("copy the last line, paste it at the start")
            << QByteArray("12\r\n34")
            << QList{ctrl(Qt::Key_End), shift(Qt::Key_Home), ctrl(Qt::Key_C), ctrl(Qt::Key_Home),
                     ctrl(Qt::Key_V)}
            << QByteArray("3412\r\n34");
        // Ctrl+Backspace at the end removes "34" but leaves the space before it.
        QTest::newRow("Ctrl+Backspace takes a word")
            << QByteArray("12 34") << QList{ctrl(Qt::Key_End), ctrl(Qt::Key_Backspace)}
            << QByteArray("12 ");
        QTest::newRow("Backspace at a line's start joins the lines")
            << QByteArray("12\r\n34")
            << QList{ctrl(Qt::Key_End), plain(Qt::Key_Home), plain(Qt::Key_Backspace)}
            << QByteArray("1234");
        QTest::newRow("Delete at a line's end joins the lines")
            << QByteArray("12\r\n34") << QList{plain(Qt::Key_End), plain(Qt::Key_Delete)}
            << QByteArray("1234");
        QTest::newRow("Shift+Left selects, typing replaces")
            << QByteArray("123") << QList{plain(Qt::Key_End), shift(Qt::Key_Left), plain(Qt::Key_9)}
            << QByteArray("129");
        // Two Downs reach the start of "3" and one Up the start of "2", so the 8 goes in before
        // the 2.
        QTest::newRow("Down and Up keep to the lines")
            << QByteArray("1\r\n2\r\n3")
            << QList{plain(Qt::Key_Down), plain(Qt::Key_Down), plain(Qt::Key_Up), plain(Qt::Key_8)}
            << QByteArray("1\r\n82\r\n3");
        QTest::newRow("Ctrl with a letter types nothing")
            << QByteArray("1") << QList{ctrl(Qt::Key_B), ctrl(Qt::Key_L), ctrl(Qt::Key_T)}
            << QByteArray("1");
    }

    void standardKeysEdit() {
        QFETCH(QByteArray, written);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QByteArray, expected);
        QVERIFY(OpenActive());
        window_->WriteText(kInput, written.toStdString());
        Focus(kInput);
        // The keys are pressed one at a time in the row's order, each with its own modifiers.
        for (const QKeyCombination key : keys) Press(key.key(), key.keyboardModifiers());
        QCOMPARE(Bytes(window_->ReadText(kInput)), expected);
    }

    void typedCharactersBeyondTheBmp() {
        QVERIFY(OpenActive());
        Focus(kInput);
        rec_->log.clear();
        for (const QString& typed :
             {QStringLiteral("a"), QStringLiteral("\U0001F600"), QStringLiteral("b")}) {
            // The emoji comes as one key event carrying a surrogate pair, the way text arrives
            // from the platform for such a key.
            QTest::sendKeyEvent(QTest::Click, Input(), Qt::Key_unknown, typed, Qt::NoModifier);
        }
        // Three characters typed make three changes, and the pair counts as a single one.
        QCOMPARE(rec_->log.size(), std::size_t{3});
        QCOMPARE(Input()->PlainText(), QStringLiteral("a\U0001F600b"));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("a?b"));
    }

    void selectionShowsOnlyWithFocus() {
        QVERIFY(OpenActive());
        window_->WriteText(kInput, "12\r\n34");
        Focus(kInput);
        Press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(Input()->HasSelection());
        QVERIFY(Input()->SelectionShown());
        // Tab leaves the box for kReadOutA instead of inserting a tab character.
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Widget(kReadOutA));
        QVERIFY(Input()->HasSelection());  // kept, only not shown
        QVERIFY(!Input()->SelectionShown());
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Widget(kInput));
        QVERIFY(Input()->SelectionShown());
    }

    void caretLineStaysInView_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("line");
        // The text has 500 lines, numbered 0 to 499.
        QTest::newRow("Ctrl+End") << Qt::Key_End << 499;
        QTest::newRow("Ctrl+Home") << Qt::Key_Home << 0;
    }

    void caretLineStaysInView() {
        QFETCH(Qt::Key, key);
        QFETCH(int, line);
        QVERIFY(OpenActive());
        Text lines;
        // Each number is followed by CR LF.
        for (int i = 0; i < 500; ++i) lines += std::to_string(i) + "\r\n";
        // The two pops remove the last CR LF, so the text ends with "499".
        lines.pop_back();
        lines.pop_back();
        window_->WriteText(kInput, lines);
        Focus(kInput);
        // Ctrl+End comes first, so the Ctrl+Home row starts with the box scrolled to the end and
        // must scroll all the way back.
        Press(Qt::Key_End, Qt::ControlModifier);
        Press(key, Qt::ControlModifier);
        // CharacterRect is compared against the viewport's rectangle mapped to global coordinates,
        // so it is expected in global coordinates as well.
        const QRect caret = Input()->CharacterRect(Input()->CaretOffset());
        const QRect box(Input()->viewport()->mapToGlobal(QPoint(0, 0)),
                        Input()->viewport()->size());
        QVERIFY2(box.contains(caret.center()), "the caret's line should be in view");
        // At the end the three characters before the caret must be "499"; at the start the one
        // after it must be "0".
        QCOMPARE(Input()->TextRange(Input()->CaretOffset() - (line == 0 ? 0 : 3),
                                    Input()->CaretOffset() + (line == 0 ? 1 : 0)),
                 QString::number(line).left(line == 0 ? 1 : 3));
    }

    void contextMenuHasTheEditEntries() {
        QVERIFY(OpenActive());
        window_->WriteText(kInput, "12");
        Focus(kInput);
        std::unique_ptr<QMenu> menu(Input()->CreateContextMenu());
        QStringList names;
        QList<bool> enabled;
        for (QAction* action : menu->actions()) {
            // Separators are recorded as "|" so that the layout of the menu can be compared in one
            // list.
            names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
            if (!action->isSeparator()) enabled << action->isEnabled();
        }
        QCOMPARE(names, (QStringList{"edit-undo", "edit-redo", "|", "edit-cut", "edit-copy",
                                     "edit-paste", "edit-delete", "|", "select-all"}));
        QApplication::clipboard()->clear();
        // Nothing to undo after a program's write, nothing selected, nothing to paste.
        QCOMPARE(enabled, (QList<bool>{false, false, false, false, false, false, true}));
        const auto find = [&menu](const char* name) {
            return menu->findChild<QAction*>(QString::fromLatin1(name));
        };
        // The part before a tab is compared, which leaves out any shortcut shown after it. The
        // text must come from Qt's own translation context for its text editor.
        QCOMPARE(find("edit-undo")->text().section(u'\t', 0, 0),
                 QCoreApplication::translate("QWidgetTextControl", "&Undo"));
        QCOMPARE(find("edit-delete")->text(),
                 QCoreApplication::translate("QWidgetTextControl", "Delete"));
        rec_->log.clear();
        find("select-all")->trigger();
        // Selecting everything changes no text, so the program is told of no change.
        QCOMPARE(LogText(rec_->log), QString());
        // A new menu is built after the selection; its Delete is enabled, unlike in the first
        // menu.
        std::unique_ptr<QMenu> second(Input()->CreateContextMenu());
        QAction* remove = second->findChild<QAction*>(QStringLiteral("edit-delete"));
        QVERIFY(remove->isEnabled());
        remove->trigger();
        QCOMPARE(LogText(rec_->log), QStringLiteral("changed:input"));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray());
        // A third menu, built after the deletion, has Undo enabled, and triggering it brings back
        // "12".
        std::unique_ptr<QMenu> third(Input()->CreateContextMenu());
        QAction* undo = third->findChild<QAction*>(QStringLiteral("edit-undo"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("12"));
    }

    void contextMenuSpeaksQtsTranslation() {
        std::unique_ptr<QMenu> menu;
        {
            // The menu is built while the translation is installed and read after it has gone out
            // of scope, so the texts have to be fixed when the menu is built.
            const quorvel::window::QtChineseTranslation chinese;
            if (!chinese.IsInstalled())
                QSKIP("Qt's Chinese translation (qt6-translations-l10n) is not installed");
            QVERIFY(OpenActive());
            menu.reset(Input()->CreateContextMenu());
        }
        const QList<QAction*> actions = menu->actions();
        // Nine entries: seven actions and two separators.
        QCOMPARE(actions.size(), 9);
        for (QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QString text = action->text().section(u'\t', 0, 0);
            const bool chineseText = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.script() == QChar::Script_Han;
            });
            QVERIFY2(chineseText, qPrintable(text));
        }
    }

    void accessibilityReadsAndSetsTheText() {
        QVERIFY(OpenActive());
        window_->WriteText(kInput, Gbk("1\r\n数"));
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Input());
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("待计算数据"));
        QVERIFY(box->state().editable && box->state().multiLine);
        QAccessibleTextInterface* text = box->textInterface();
        QAccessibleEditableTextInterface* editable = box->editableTextInterface();
        QVERIFY(text);
        QVERIFY(editable);
        // Four characters for "1\r\n数": the CR and the LF each count, and "数" counts as one.
        QCOMPARE(text->characterCount(), 4);
        QCOMPARE(text->text(0, 4), QStringLiteral("1\r\n数"));
        QCOMPARE(text->text(3, 4), QStringLiteral("数"));

        rec_->log.clear();
        rec_->inputSeen.clear();
        editable->replaceText(0, text->characterCount(), QStringLiteral("3\n4\n5"));
        QCOMPARE(LogText(rec_->log), QStringLiteral("changed:input"));
        QCOMPARE(Bytes(rec_->inputSeen.at(0)), QByteArray("3\r\n4\r\n5"));
        // The emoji counts as two UTF-16 code units, which brings seven characters to nine.
        editable->insertText(0, QStringLiteral("\U0001F600"));  // two UTF-16 code units
        QCOMPARE(text->characterCount(), 9);
        // Offsets 0 to 2 remove exactly the pair again.
        editable->deleteText(0, 2);
        editable->insertText(text->characterCount(), QStringLiteral("6"));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("3\r\n4\r\n56"));
        // Replace, insert, delete and insert make four changes, each one reported once.
        QCOMPARE(rec_->log.size(), std::size_t{4});  // one change each

        // In "3\r\n4\r\n56", offsets 3 to 4 select the "4".
        text->setSelection(0, 3, 4);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 3);
        QCOMPARE(end, 4);
        QCOMPARE(Input()->SelectionOffsets(), std::make_pair(3, 4));
        // Offset 7 lies between "5" and "6", a valid caret position.
        text->setCursorPosition(7);
        QCOMPARE(text->cursorPosition(), 7);
        text->setCursorPosition(5);  // between CR and LF: the box keeps them together
        QCOMPARE(text->cursorPosition(), 4);
        // Setting the Value replaces the whole text.
        box->setText(QAccessible::Value, QStringLiteral("8"));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("8"));
    }

    void longLinesWrapHoweverTheyCame_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        const QString longLine(80, u'7');
        // 2000 short lines of 10 characters each.
        const QString numbers = QStringLiteral("1234.5678\n").repeated(2000);
        QTest::newRow("typed") << "type" << QString(40, u'7');
        // A single long line among 4,000 short ones, all put in by a single paste.
        QTest::newRow("pasted among short lines")
            << "paste" << numbers + longLine + u'\n' + numbers;
        QTest::newRow("written") << "write" << longLine;
        QTest::newRow("Chinese") << "paste" << QStringLiteral("数据").repeated(30);
        QTest::newRow("short lines of Chinese and symbols")
            << "paste" << QStringLiteral("数据\n5 €\n½\u00A0¼\n").repeated(500);
        QTest::newRow("a long line of Chinese among short ones")
            << "paste"
            << QStringLiteral("数据\n").repeated(500) + QStringLiteral("一").repeated(20);
        QTest::newRow("tabs") << "paste" << QStringLiteral("1\t2\t3\t4\t5\t6");
        QTest::newRow("short lines only") << "paste" << numbers;
        // The two lines are joined by Delete at the end of the first line, which makes a line of
        // 16 digits.
        QTest::newRow("two short lines joined") << "join" << QStringLiteral("12345678\n12345678");
    }

    void longLinesWrapHoweverTheyCame() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QVERIFY(OpenActive());
        Focus(kInput);
        // The text expected back is the one a paste of this text would produce, converted to GBK.
        // The "written" row writes exactly these bytes.
        const Text expected =
            quorvel::codepage::GbkFromUtf8(detail::PastedTextUtf8(text).toStdString());
        if (how == "type") {
            // Typed one character at a time, so the line grows past the box's width one key at a
            // time.
            for (const QChar c : text) QTest::keyClicks(Input(), QString(c));
        } else if (how == "write") {
            window_->WriteText(kInput, expected);
        } else {
            QApplication::clipboard()->setText(text);
            Press(Qt::Key_V, Qt::ControlModifier);
        }
        if (how == "join") {
            Press(Qt::Key_Home, Qt::ControlModifier);
            Press(Qt::Key_End);
            Press(Qt::Key_Delete);
            // Deleting the break gives the single joined line, with nothing added where the lines
            // met.
            QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("1234567812345678"));
        } else {
            QCOMPARE(Bytes(window_->ReadText(kInput)), Bytes(expected));  // no break added
        }
        QVERIFY(LongLinesWrap(*Input()));
    }

    void wrappedLineAddsNoLineBreak() {
        QVERIFY(OpenActive());
        const Text longLine(120, '7');
        window_->WriteText(kInput, longLine);
        QVERIFY2(DisplayLinesOf(*Input(), 0) > 1, "the line should wrap at the box's width");
        QCOMPARE(window_->ReadText(kInput), longLine);
        // There is never a horizontal scroll bar: a long line is wrapped instead.
        QCOMPARE(Input()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // --- Lines too long to lay out at every keystroke ----------------------------------------

    void longLineComesInWithSoftBreaksOnly_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");  // first, the caret left at its end
        QTest::addColumn<bool>("severalLines");
        QTest::addColumn<bool>("controlCharacters");
        QTest::newRow("paste") << "paste" << QString() << false << false;
        QTest::newRow("drop") << "drop" << QString() << false << false;
        QTest::newRow("accessibility") << "accessibility" << QString() << false << false;
        QTest::newRow("input method's commit") << "commit" << QString() << false << false;
        // "1\n2," is typed first, so the paste extends the existing line "2," rather than starting
        // a new one.
        QTest::newRow("paste joining the caret's line")
            << "paste" << QStringLiteral("1\n2,") << false << false;
        QTest::newRow("paste of several lines") << "paste" << QString() << true << false;
        QTest::newRow("paste with control characters") << "paste" << QString() << false << true;
    }

    void longLineComesInWithSoftBreaksOnly() {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(bool, severalLines);
        QFETCH(bool, controlCharacters);
        QVERIFY(OpenActive());
        Focus(kInput);
        Type(typed);
        const QString line = LongLine();
        // Two long lines with a short line "7" between them and a final break after the second.
        QString put = severalLines ? line + "\n7\n" + line + "\n" : line;
        if (controlCharacters) {
            // Drawn as wide marks by the editor, of widths the box does not know.
            for (const char16_t control : {u'\x01', u'\x1b', u'\x7f', u'\x85', u'\x9f'}) {
                // Each control character goes in at about five places, from a seventh of the way
                // in, every fifth of the current length.
                for (qsizetype at = put.size() / 7; at < put.size(); at += put.size() / 5) {
                    put.insert(at, QChar(control));
                }
            }
        }
        rec_->inputSeen.clear();
        rec_->inputCounted.clear();
        PutIn(how, put);
        QString expected = typed + put;
        // The long line must be held with soft breaks in the editor, not left as one row.
        QVERIFY2(!SoftBreaksHeld().isEmpty(), "the long line should be broken at the box's width");
        VerifyEveryLineFitsUnwrapped();
        // A failing QVERIFY inside the helper returns only from the helper, so the test stops here
        // itself.
        if (QTest::currentTestFailed()) return;

        // Read, counted, heard by a screen reader and copied as the text it is.
        QCOMPARE(Bytes(window_->ReadText(kInput)),
                 Bytes(Gbk(QString(expected).replace("\n", "\r\n").toUtf8().constData())));
        // A single change for the whole put-in, even though soft breaks were added with it.
        QCOMPARE(rec_->inputSeen.size(), std::size_t{1});
        QCOMPARE(rec_->inputCounted.back(),
                 quorvel::text::CountPieces(rec_->inputSeen.back(), "\r\n"));
        QCOMPARE(window_->CountLines(kInput),
                 quorvel::text::CountPieces(window_->ReadText(kInput), "\r\n"));
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(Input())->textInterface();
        const QString crlf = QString(expected).replace("\n", "\r\n");
        // The screen reader's count is that of the text with CR LF breaks; soft breaks add nothing
        // to it.
        QCOMPARE(text->characterCount(), static_cast<int>(crlf.size()));
        QCOMPARE(text->text(0, text->characterCount()), crlf);
        // Every 97th offset is sampled, so the checks spread over the whole long text.
        for (int offset = 0; offset < crlf.size(); offset += 97) {
            QCOMPARE(text->text(offset, offset + 1), crlf.mid(offset, 1));
            // An offset right after a CR lies inside a CR LF, which the box keeps together, so the
            // caret is not set there.
            if (offset > 0 && crlf[offset - 1] == u'\r') continue;
            text->setCursorPosition(offset);
            QCOMPARE(text->cursorPosition(), offset);
        }
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_C, Qt::ControlModifier);
        // The copy gives back the text with LF breaks only and no soft breaks.
        QCOMPARE(QApplication::clipboard()->text(), expected);

        // One step of undo takes it all away again, soft breaks too.
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Input()->PlainText(), typed);
        QVERIFY(SoftBreaksHeld().isEmpty());
        QCOMPARE(window_->CountLines(kInput),
                 quorvel::text::CountPieces(window_->ReadText(kInput), "\r\n"));
    }

    void keysAtASoftBreakActOnTheText_data() {
        // The caret is placed right before or right after the soft break in the editor, both of
        // which are the same text offset.
        QTest::addColumn<bool>("afterTheBreak");  // where the caret stands in the editor
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("removed");     // the character taken away, from the caret; 0: none
        QTest::addColumn<int>("caretMoved");  // and where the caret is, from where it was
        QTest::addColumn<int>("anchorMoved");
        for (const bool after : {false, true}) {
            const QByteArray side = after ? "after: " : "before: ";
            QTest::newRow(side + "Left") << after << int(Qt::Key_Left) << 0 << 0 << -1 << -1;
            QTest::newRow(side + "Right") << after << int(Qt::Key_Right) << 0 << 0 << 1 << 1;
            QTest::newRow(side + "Shift+Left")
                << after << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 0 << -1 << 0;
            QTest::newRow(side + "Shift+Right")
                << after << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 0 << 1 << 0;
            QTest::newRow(side + "Backspace")
                << after << int(Qt::Key_Backspace) << 0 << -1 << -1 << -1;
            QTest::newRow(side + "Delete") << after << int(Qt::Key_Delete) << 0 << 1 << 0 << 0;
            // 99 marks a word move, whose end is checked against the next comma instead of a fixed
            // step.
            QTest::newRow(side + "Ctrl+Right")
                << after << int(Qt::Key_Right) << int(Qt::ControlModifier) << 0 << 99 << 99;
            // Return moves the caret by 2 because the inserted break counts as CR and LF.
            QTest::newRow(side + "Enter") << after << int(Qt::Key_Return) << 0 << 0 << 2 << 2;
            QTest::newRow(side + "Ctrl+V of a line break")
                << after << int(Qt::Key_V) << int(Qt::ControlModifier) << 0 << 2 << 2;
        }
    }

    void keysAtASoftBreakActOnTheText() {
        QFETCH(bool, afterTheBreak);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, removed);
        QFETCH(int, caretMoved);
        QFETCH(int, anchorMoved);
        QVERIFY(OpenActive());
        Focus(kInput);
        const QString line = LongLine();
        PutIn("paste", line);
        const QList<long> breaks = SoftBreaksHeld();
        // More than two breaks, so breaks[1] is one with rows on both sides of it.
        QVERIFY(breaks.size() > 2);
        const long softBreak = breaks[1];
        // Both sides of a soft break are one place in the text.
        Input()->SendScintilla(InputBox::SCI_GOTOPOS, softBreak);
        const int at = Input()->CaretOffset();
        Input()->SendScintilla(InputBox::SCI_GOTOPOS, softBreak + 1);
        QCOMPARE(Input()->CaretOffset(), at);
        Input()->SendScintilla(InputBox::SCI_GOTOPOS, afterTheBreak ? softBreak + 1 : softBreak);

        // The clipboard must hold a single line break before the Ctrl+V row presses its key.
        if (key == Qt::Key_V) QApplication::clipboard()->setText(QStringLiteral("\n"));
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QString expected = line;
        // -1 removes the character before the caret's offset, 1 the one at it.
        if (removed != 0) expected.remove(removed < 0 ? at - 1 : at, 1);
        if (key == Qt::Key_Return || key == Qt::Key_V) {
            expected.insert(at, u'\n');
            // The line break takes the soft break's place: no empty row between them.
            QVERIFY(!RawInput().contains("\r\n\n") && !RawInput().contains("\n\r\n"));
        }
        QCOMPARE(Input()->PlainText(), expected);
        const auto [from, to] = Input()->SelectionOffsets();
        const int caret = Input()->CaretOffset();
        // The anchor is the other end of the selection, or the caret itself when nothing is
        // selected.
        const int anchor = caret == from ? to : from;
        if (caretMoved == 99) {  // on into the value after the break, no further than its end
            // The end is the comma that ends the value, plus one.
            QVERIFY2(caret > at && caret <= int(line.indexOf(u',', at) + 1),
                     qPrintable(QString::number(caret)));
            QCOMPARE(anchor, caret);
        } else {
            QCOMPARE(caret, at + caretMoved);
            QCOMPARE(anchor, at + anchorMoved);
        }
    }

    void editsAcrossSoftBreaksKeepTheLineWithinTheBox_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");  // what takes the selection's place
        QTest::newRow("Backspace") << "Backspace" << QString();
        QTest::newRow("Delete") << "Delete" << QString();
        QTest::newRow("Ctrl+X") << "Ctrl+X" << QString();
        QTest::newRow("menu's Delete") << "menu" << QString();
        QTest::newRow("typing over it") << "type" << QStringLiteral("5");
        QTest::newRow("accessibility") << "accessibility" << QStringLiteral("66");
    }

    void editsAcrossSoftBreaksKeepTheLineWithinTheBox() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QVERIFY(OpenActive());
        Focus(kInput);
        const QString line = LongLine();
        PutIn("paste", line);
        // From the last character of one row to the third of the row two further on: what
        // is left of the two rows is too wide for one.
        const QList<long> breaks = SoftBreaksHeld();
        QVERIFY(breaks.size() > 5);
        // Editor positions, which count the soft breaks: from the character before the second
        // break to three past the fourth.
        Input()->SendScintilla(InputBox::SCI_SETSEL, breaks[1] - 1, breaks[3] + 3);
        // The selection in the text's offsets, which is what the expected text is built from.
        const auto [from, to] = Input()->SelectionOffsets();
        if (edit == "Backspace") {
            Press(Qt::Key_Backspace);
        } else if (edit == "Delete") {
            Press(Qt::Key_Delete);
        } else if (edit == "Ctrl+X") {
            Press(Qt::Key_X, Qt::ControlModifier);
            // What is cut is the text selected, without the soft breaks that lay inside it.
            QCOMPARE(QApplication::clipboard()->text(), line.mid(from, to - from));
        } else if (edit == "menu") {
            std::unique_ptr<QMenu> menu(Input()->CreateContextMenu());
            const QList<QAction*> actions = menu->actions();
            const auto del = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                return action->objectName() == "edit-delete";
            });
            QVERIFY(del != actions.end());
            (*del)->trigger();
        } else if (edit == "type") {
            QTest::keyClicks(Input(), typed);
        } else {
            // replaceText takes the text's offsets, so it gets from and to as the box itself
            // reports them.
            QAccessible::queryAccessibleInterface(Input())->editableTextInterface()->replaceText(
                from, to, typed);
        }
        QString expected = line;
        expected.replace(from, to - from, typed);
        QCOMPARE(Input()->PlainText(), expected);
        // The caret ends right after what took the selection's place.
        QCOMPARE(Input()->CaretOffset(), from + int(typed.size()));
        VerifyEveryLineFitsUnwrapped();
        if (QTest::currentTestFailed()) return;

        // One step of undo, one of redo.
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Input()->PlainText(), line);
        VerifyEveryLineFitsUnwrapped();
        if (QTest::currentTestFailed()) return;
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Input()->PlainText(), expected);
        VerifyEveryLineFitsUnwrapped();
    }

    // Edits of every kind, chosen by a fixed seed, in a box holding long lines: after each,
    // the text read, the count and the offsets are those of the editor's bytes without their
    // lone LFs, whatever the box's own record of its soft breaks says.
    void randomEditsKeepTheSoftBreaksOutOfTheText_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }

    void randomEditsKeepTheSoftBreaksOutOfTheText() {
        QFETCH(quint32, seed);
        QVERIFY(OpenActive());
        Focus(kInput);
        QRandomGenerator random(seed);
        const QString line = LongLine();
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(Input())->textInterface();
        // Offsets from 0 to CharacterCount inclusive, so the end of the text can be chosen too.
        const auto randomOffset = [&] {
            return int(random.bounded(Input()->CharacterCount() + 1));
        };
        for (int step = 0; step < 300; ++step) {
            // bounded(16) gives 0 to 15; 15 has no case of its own and goes to the default, a move
            // Up or Down.
            const int kind = int(random.bounded(16));
            switch (kind) {
                // Pastes a tail of the long line starting at a random place.
                case 0: PutIn("paste", line.mid(int(random.bounded(line.size())))); break;
                case 1: PutIn("paste", QStringLiteral("1,2\n3")); break;
                // Drops a head of the long line.
                case 2: PutIn("drop", line.left(int(random.bounded(line.size())))); break;
                case 3: Press(Qt::Key_Backspace); break;
                case 4: Press(Qt::Key_Delete); break;
                case 5: QTest::keyClicks(Input(), QString(QChar(u'0' + random.bounded(10)))); break;
                case 6:
                    Press(Qt::Key_Left, random.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier);
                    break;
                case 7:
                    Press(Qt::Key_Right, random.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier);
                    break;
                case 8: Press(Qt::Key_Z, Qt::ControlModifier); break;
                case 9: Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); break;
                case 10: Press(Qt::Key_Return); break;
                case 11: Input()->Select(randomOffset(), randomOffset()); break;
                case 12: Input()->SetCaretOffset(randomOffset()); break;
                case 13: {
                    const int a = randomOffset();
                    const int b = randomOffset();
                    QAccessible::queryAccessibleInterface(Input())
                        ->editableTextInterface()
                        ->replaceText(std::min(a, b), std::max(a, b),
                                      random.bounded(2) ? QStringLiteral("7") : QString());
                    break;
                }
                case 14: Press(Qt::Key_X, Qt::ControlModifier); break;
                default: Press(random.bounded(2) ? Qt::Key_Up : Qt::Key_Down); break;
            }
            // Soft breaks are the LFs without a CR before them. Going backwards keeps the indexes
            // still to be visited valid: "12\n34\r\n5" becomes "1234\r\n5".
            QByteArray expected = RawInput();
            for (qsizetype i = expected.size() - 1; i >= 0; --i) {
                if (expected[i] == '\n' && (i == 0 || expected[i - 1] != '\r'))
                    expected.remove(i, 1);
            }
            const QString expectedText = QString::fromUtf8(expected);
            // PlainText shows the remaining CR LF breaks as LF.
            QCOMPARE(Input()->PlainText(), QString(expectedText).replace("\r\n", "\n"));
            QCOMPARE(Bytes(window_->ReadText(kInput)),
                     Bytes(quorvel::codepage::GbkFromUtf8(expected.toStdString())));
            QCOMPARE(window_->CountLines(kInput),
                     quorvel::text::CountPieces(window_->ReadText(kInput), "\r\n"));
            QCOMPARE(text->characterCount(), int(expectedText.size()));
            // Five characters, or six where the fifth is the CR of a line break: the box
            // holds a CR LF as one.
            const int offset = randomOffset();
            int end = std::min(offset + 5, int(expectedText.size()));
            if (end > 0 && end < expectedText.size() && expectedText[end - 1] == u'\r') ++end;
            // The slice is checked only when it does not start between a CR and its LF.
            if (offset == 0 || expectedText[offset - 1] != u'\r') {
                QCOMPARE(text->text(offset, end), expectedText.mid(offset, end - offset));
            }
            const int caret = text->cursorPosition();
            QVERIFY(caret >= 0 && caret <= expectedText.size());
            // The box's caret and the screen reader's caret must agree after every step.
            QCOMPARE(Input()->CaretOffset(), caret);
            // Stops at the first failure and names the step and the kind of edit that caused it.
            if (QTest::currentTestFailed()) {
                qWarning("step %d, edit %d", step, kind);
                return;
            }
        }
    }

    void typingKeepsABrokenLineWithinTheBox_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("inputMethod");  // each character committed by one
        QTest::newRow("at its end") << "end" << false;
        QTest::newRow("at its start") << "start" << false;
        QTest::newRow("in its middle") << "middle" << false;
        QTest::newRow("at its start, by an input method") << "start" << true;
    }

    void typingKeepsABrokenLineWithinTheBox() {
        QFETCH(QString, where);
        QFETCH(bool, inputMethod);
        QVERIFY(OpenActive());
        Focus(kInput);
        const QString line = LongLine();
        PutIn("paste", line);
        // The caret goes at the line's end, its start or its middle.
        int at = where == "end" ? int(line.size()) : where == "start" ? 0 : int(line.size() / 2);
        Input()->SetCaretOffset(at);
        // Fifty digits, enough to grow the row the caret is on past the box's width.
        const QString typed = QStringLiteral("12345678901234567890123456789012345678901234567890");
        for (const QChar c : typed) {
            if (inputMethod) {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(Input(), &commit);
            } else {
                QTest::keyClicks(Input(), QString(c));
            }
        }
        VerifyEveryLineFitsUnwrapped();
        if (QTest::currentTestFailed()) return;
        QString expected = line;
        expected.insert(at, typed);
        QCOMPARE(Input()->PlainText(), expected);
        QCOMPARE(Input()->CaretOffset(), at + int(typed.size()));
        // However many soft breaks the typing made, the text is still a single line.
        QCOMPARE(window_->CountLines(kInput), std::size_t{1});

        // The typing is one step of undo, as on a short line (each commit of an input method
        // one of its own), the breaks it made with it: no step of undo is a soft break alone.
        // Redo brings it back.
        const qsizetype steps = inputMethod ? typed.size() : 1;
        for (qsizetype step = 1; step <= steps; ++step) {
            Press(Qt::Key_Z, Qt::ControlModifier);
            // After undo step 3 of 50 single-character commits, the last 3 characters typed are
            // gone.
            const qsizetype undone = step * (typed.size() / steps);
            QCOMPARE(Input()->PlainText(),
                     QString(expected).remove(at + typed.size() - undone, undone));
            VerifyEveryLineFitsUnwrapped();
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(Input()->PlainText(), line);
        while (Input()->CanRedo()) Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Input()->PlainText(), expected);
        VerifyEveryLineFitsUnwrapped();
    }

    // A line broken into rows acts as the same line unbroken: each command, from the same
    // place of the text, does the same on a line long enough to be soft-broken (its place on
    // a row further down) as on a short one.
    void brokenLineActsAsUnbroken_data() {
        QTest::addColumn<QString>("line");  // followed by a line "12"
        QTest::addColumn<int>("at");        // the caret, or the character double-clicked
        QTest::addColumn<QString>("action");
        // 800 six-digit values joined by commas make 5,599 characters.
        const QString values = [] {
            QStringList list;
            for (int i = 0; i < 800; ++i) list << QString::number(100000 + i);
            return list.join(u',');
        }();
        const struct {
            const char* name;
            QString line;
        } kinds[] = {
            {"digits", QString(5000, u'7')},
            {"values joined by commas", values},
            {"Chinese without commas", QStringLiteral("中文数据").repeated(400)},
        };
        const char* actions[] = {"Ctrl+Right", "Ctrl+Left", "Ctrl+Backspace", "Ctrl+Delete",
                                 "Ctrl+K",     "Ctrl+U",    "double-click",   "triple-click"};
        for (const auto& kind : kinds) {
            for (const bool broken : {true, false}) {
                // The short version is the first 40 characters with the caret at 17. The long one
                // has the caret at 103, far down the rows.
                const QString line = broken ? kind.line : kind.line.left(40);
                for (const char* action : actions) {
                    // At 103 in the values line the caret stands before the last digit of "100014"
                    // (offsets 98 to 103). Ctrl+Right then goes to 104, the comma, and Ctrl+Left
                    // to 98.
                    QTest::addRow("%s, %s: %s", kind.name, broken ? "broken" : "short", action)
                        << line << (broken ? 103 : 17) << QString::fromLatin1(action);
                }
            }
        }
    }

    void brokenLineActsAsUnbroken() {
        QFETCH(QString, line);
        QFETCH(int, at);
        QFETCH(QString, action);
        const QHash<QString, QKeySequence::StandardKey> keys = {
            {"Ctrl+Right", QKeySequence::MoveToNextWord},
            {"Ctrl+Left", QKeySequence::MoveToPreviousWord},
            {"Ctrl+Backspace", QKeySequence::DeleteStartOfWord},
            {"Ctrl+Delete", QKeySequence::DeleteEndOfWord},
            {"Ctrl+K", QKeySequence::DeleteEndOfLine},
            {"Ctrl+U", QKeySequence::DeleteCompleteLine},
        };
        QKeySequence key;
        if (keys.contains(action)) {
            const QList<QKeySequence> bound = QKeySequence::keyBindings(keys[action]);
            // Some standard keys have no binding on some platforms, and those rows are skipped
            // instead of guessed.
            if (bound.isEmpty()) QSKIP("no key for it on this platform");
            key = bound.first();
        }
        QVERIFY(OpenActive());
        Focus(kInput);
        const QString text = line + QStringLiteral("\n12");
        PutIn("paste", text);
        // Only the long line is soft-broken; the 40-character one is not.
        QCOMPARE(SoftBreaksHeld().isEmpty(), line.size() < 100);
        Input()->SetCaretOffset(at);

        // What the command does to an unbroken line: a word is a run of digits or Chinese
        // characters, ended by a comma or the line's end.
        const auto inWord = [&](int i) { return i >= 0 && i < line.size() && line[i] != u','; };
        int wordFrom = at;
        while (inWord(wordFrom - 1)) --wordFrom;
        int wordTo = at;
        while (inWord(wordTo)) ++wordTo;
        const int lineEnd = int(line.size());
        QString expected = text;
        int from = at;
        int to = at;
        if (action == "Ctrl+Right") {
            from = to = wordTo;
        } else if (action == "Ctrl+Left") {
            from = to = wordFrom;
        } else if (action == "Ctrl+Backspace") {
            expected.remove(wordFrom, at - wordFrom);
            from = to = wordFrom;
        } else if (action == "Ctrl+Delete") {
            expected.remove(at, wordTo - at);
        } else if (action == "Ctrl+K") {
            expected.remove(at, lineEnd - at);
        } else if (action == "Ctrl+U") {
            // Ctrl+U removes the whole line and its break, which counts as one character in
            // PlainText, leaving "12".
            expected.remove(0, lineEnd + 1);
            from = to = 0;
        } else {
            from = wordFrom;
            to = wordTo;
            if (action == "triple-click") {
                from = 0;
                to = lineEnd + 2;  // the line and its break, a CR LF
            }
        }

        if (!key.isEmpty()) {
            Press(key[0].key(), key[0].keyboardModifiers());
        } else {
            // CharacterRect is in global coordinates, so it is mapped back to the viewport before
            // clicking.
            const QPoint point =
                Input()->viewport()->mapFromGlobal(Input()->CharacterRect(at).center());
            QTest::mouseDClick(Input()->viewport(), Qt::LeftButton, {}, point);
            if (action == "triple-click") {
                // One more click right after the double click makes a triple click.
                QTest::mouseClick(Input()->viewport(), Qt::LeftButton, {}, point);
            }
        }
        QCOMPARE(Input()->PlainText(), expected);
        QCOMPARE(Input()->SelectionOffsets(), std::make_pair(from, to));
        QCOMPARE(window_->CountLines(kInput),
                 quorvel::text::CountPieces(window_->ReadText(kInput), "\r\n"));
        // A short line must wrap on screen; a soft-broken one must instead fit each of its rows
        // without wrapping.
        if (SoftBreaksHeld().isEmpty()) {
            QVERIFY(LongLinesWrap(*Input()));
        } else {
            VerifyEveryLineFitsUnwrapped();
        }
    }

    // Rows end between values where a row allows it: a paste that makes a line long, or
    // typing into a value of a broken line, breaks no value in two.
    void rowsEndBetweenValues_data() {
        QTest::addColumn<int>("values");  // of six digits, joined by commas
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("put");  // in the middle of the 400th value
        // 585 values make 585×7−1 = 4,094 characters, just under 4,096. Pasting "1,2," makes
        // 4,098, enough for soft breaks.
        QTest::newRow("paste into a line just under 4 KB") << 585 << "paste"
                                                           << "1,2,";
        // 800 values are already past 4,096, so here the typing happens in a line that is already
        // broken.
        QTest::newRow("typing into a value of a broken line") << 800 << "type"
                                                              << "55";
    }

    void rowsEndBetweenValues() {
        QFETCH(int, values);
        QFETCH(QString, how);
        QFETCH(QString, put);
        QVERIFY(OpenActive());
        Focus(kInput);
        QStringList list;
        for (int i = 0; i < values; ++i) list << QString::number(100000 + i);
        const QString line = list.join(u',');
        PutIn("paste", line);
        // Soft breaks are expected exactly when the line reaches 4,096 characters.
        QCOMPARE(SoftBreaksHeld().isEmpty(), line.size() < 4096);
        // 399×7+3 = 2,796, which is three digits into the 400th value.
        const int at = 399 * 7 + 3;  // after "100" of "100399"
        Input()->SetCaretOffset(at);
        if (how == "paste") {
            PutIn("paste", put);
        } else {
            Type(put);
        }
        QCOMPARE(Input()->PlainText(), QString(line).insert(at, put));
        const QByteArray raw = RawInput();
        const QList<long> breaks = SoftBreaksHeld();
        QVERIFY(!breaks.isEmpty());
        for (const long softBreak : breaks) {
            const auto i = qsizetype(softBreak);
            // The byte before every soft break is a comma; on failure the 24 bytes around it are
            // shown.
            QVERIFY2(raw[i - 1] == ',', qPrintable(QString::fromUtf8(raw.mid(i - 12, 24))));
        }
        VerifyEveryLineFitsUnwrapped();
    }

    // An input method's commit holding line breaks is put in whole: the offsets a screen
    // reader counts stay those of the text.
    void commitWithLineBreaksKeepsTheOffsets_data() {
        QTest::addColumn<QString>("commit");
        QTest::newRow("a line break and a digit") << QStringLiteral("\n3");
        QTest::newRow("letters") << QStringLiteral("a\nb");
        QTest::newRow("Chinese") << QStringLiteral("据\n3");
        QTest::newRow("two line breaks") << QStringLiteral("1\n2\n3");
        QTest::newRow("a CR LF") << QStringLiteral("\r\n4");
    }

    void commitWithLineBreaksKeepsTheOffsets() {
        QFETCH(QString, commit);
        QVERIFY(OpenActive());
        Focus(kInput);
        Type(QStringLiteral("12"));
        Press(Qt::Key_End);
        // A screen reader already follows the box, as it does when the user types.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Input());
        QAccessibleTextInterface* accessible = box->textInterface();
        QCOMPARE(accessible->characterCount(), 2);
        PutIn("commit", commit);
        Type(QStringLiteral("\n456"));
        QString text = "12" + commit + "\n456";
        // An existing CR LF is first turned into LF, so that "\r\n4" stays a single break rather
        // than becoming two.
        text.replace("\r\n", "\n").replace("\n", "\r\n");
        QCOMPARE(accessible->text(0, accessible->characterCount()), text);
        QCOMPARE(accessible->characterCount(), int(text.size()));
        // The cursor is at the end, after the typed "456".
        QCOMPARE(accessible->cursorPosition(), int(text.size()));
        // What a screen reader deletes is what it names.
        const int five = int(text.indexOf(u'5'));
        box->editableTextInterface()->deleteText(five, five + 1);
        QCOMPARE(Input()->PlainText(), QString(text).remove(five, 1).replace("\r\n", "\n"));
    }

    // What an input method is still composing is shown, but is not yet the box's text: the
    // program, its count and a screen reader leave it out until it is committed.
    void composedTextIsNotYetText() {
        QVERIFY(OpenActive());
        Focus(kInput);
        // Left after the typing leaves the caret before "3", at offset 4.
        Type(QStringLiteral("12\n3"));
        Press(Qt::Key_Left);
        QInputMethodEvent composing(QStringLiteral("ni hao"), {});
        QCoreApplication::sendEvent(Input(), &composing);
        // The editor shows "ni hao" while it is being composed.
        QVERIFY(RawInput().contains("ni hao"));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray("12\r\n3"));
        QCOMPARE(window_->CountLines(kInput), std::size_t{2});
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(Input())->textInterface();
        // "12\r\n3" is five characters; the preedit adds none.
        QCOMPARE(text->characterCount(), 5);
        QCOMPARE(text->text(0, 5), QStringLiteral("12\r\n3"));
        QCOMPARE(text->text(4, 5), QStringLiteral("3"));
        QCOMPARE(text->cursorPosition(), 4);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你好"));
        QCoreApplication::sendEvent(Input(), &commit);
        // The commit goes in at the caret, before the "3".
        QCOMPARE(Bytes(window_->ReadText(kInput)), Bytes(Gbk("12\r\n你好3")));
        // Seven characters: five before, plus the two of "你好".
        QCOMPARE(text->characterCount(), 7);
    }

    // A typed line or paragraph separator breaks the line, as in a paste, and the box never
    // scrolls sideways for it.
    void typedSeparatorsBreakTheLine_data() {
        QTest::addColumn<QString>("separator");
        QTest::newRow("U+2028") << QStringLiteral("\u2028");
        QTest::newRow("U+2029") << QStringLiteral("\u2029");
    }

    void typedSeparatorsBreakTheLine() {
        QFETCH(QString, separator);
        QVERIFY(OpenActive());
        Focus(kInput);
        Type(QString(12, u'7'));
        // The separator arrives as the text of a key event, as the platform delivers it when such
        // a key is typed.
        QTest::sendKeyEvent(QTest::Click, Input(), Qt::Key_unknown, separator, Qt::NoModifier);
        Type(QStringLiteral("8"));
        QCOMPARE(Bytes(window_->ReadText(kInput)), QByteArray(12, '7') + "\r\n8");
        QCOMPARE(window_->CountLines(kInput), std::size_t{2});
        // The editor's horizontal offset stays 0: the separator moved nothing sideways.
        QCOMPARE(Input()->SendScintilla(InputBox::SCI_GETXOFFSET), 0L);
    }
};

int main(int argc, char** argv) {
    // The program's own Application is built in place of a stock test main, so the box runs under
    // the same application setup the program itself uses.
    quorvel::window::Application application(argc, argv);
    TestInputBox test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_input_box.moc"

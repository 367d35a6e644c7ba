// Text from outside as the input box holds it: the same rule for UTF-8 (a file, standard
// input) and UTF-16 (a paste), so the window and the command line read one text alike.
#include <QtTest/QtTest>

#include "core/text/outside_text.h"

using quorvel::text::InputTextFromUtf16;
using quorvel::text::InputTextFromUtf8;

class OutsideTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inputText_data();
    void inputText();
    void invalidUtf8PassesThrough();
    void lineBreaksOnly_data();
    void lineBreaksOnly();
};

void OutsideTextTest::inputText_data() {
    QTest::addColumn<QString>("outside");
    QTest::addColumn<QString>("input");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no line break") << "12.5"
                                   << "12.5";
    QTest::newRow("LF lines") << "1\n2\n3\n"
                              << "1\r\n2\r\n3\r\n";
    QTest::newRow("CR LF lines stay") << "1\r\n2\r\n"
                                      << "1\r\n2\r\n";
    QTest::newRow("lone CR lines") << "1\r2\r3\r"
                                   << "1\r\n2\r\n3\r\n";
    QTest::newRow("mixed breaks, each one line") << "1\n2\r3\r\n4\n\r5"
                                                 << "1\r\n2\r\n3\r\n4\r\n\r\n5";
    QTest::newRow("empty lines kept") << "\n\n\r\r"
                                      << "\r\n\r\n\r\n\r\n";
    QTest::newRow("CR at the very end") << "7\r"
                                        << "7\r\n";
    QTest::newRow("line and paragraph separators")
        << QString::fromUtf16(u"1\u20282\u20293") << "1\r\n2\r\n3";
    QTest::newRow("byte-order mark at the start dropped")
        << QString::fromUtf16(u"\uFEFF5\n6") << "5\r\n6";
    QTest::newRow("byte-order mark elsewhere kept")
        << QString::fromUtf16(u"5\n\uFEFF6") << QString::fromUtf16(u"5\r\n\uFEFF6");
    QTest::newRow("no-break space becomes a space")
        << QString::fromUtf16(u"\u00A012\n3\u00A0") << " 12\r\n3 ";
    QTest::newRow("Chinese and the euro sign untouched")
        << QString::fromUtf16(u"5€\n数据\n") << QString::fromUtf16(u"5€\r\n数据\r\n");
    // A NUL would end the text: it reads as '?', the character a text shows for one it
    // cannot hold, and every line after it stays.
    QTest::newRow("NUL inside a line") << QString("30") + QChar(0) + " 40\n50"
                                       << "30? 40\r\n50";
    QTest::newRow("NUL lines and NULs at the end")
        << QString(QChar(0)) + "\n1\r" + QChar(0) + QChar(0) << "?\r\n1\r\n??";
    QTest::newRow("NUL before a byte-order mark keeps the mark")
        << QString(QChar(0)) + QChar(0xFEFF) + "5" << QString::fromUtf16(u"?\uFEFF5");
    QTest::newRow("characters near the special ones untouched")
        << QString::fromUtf16(u"\u00A1\u2027\u202A\u00C2")
        << QString::fromUtf16(u"\u00A1\u2027\u202A\u00C2");
}

void OutsideTextTest::inputText() {
    QFETCH(QString, outside);
    QFETCH(QString, input);

    const QByteArray utf8 = outside.toUtf8();
    const std::string fromUtf8 = InputTextFromUtf8({utf8.constData(), std::size_t(utf8.size())});
    QCOMPARE(QString::fromStdString(fromUtf8), input);

    const std::u16string fromUtf16 = InputTextFromUtf16(
        {reinterpret_cast<const char16_t*>(outside.utf16()), std::size_t(outside.size())});
    QCOMPARE(QString::fromStdU16String(fromUtf16), input);

    std::string lfLines = utf8.toStdString();
    quorvel::text::ToLfLinesInPlace(lfLines);
    QCOMPARE(QString::fromStdString(lfLines), QString(input).replace("\r\n", "\n"));
}

void OutsideTextTest::invalidUtf8PassesThrough() {
    // A file in another code page is not ours to mend: its bytes reach the code page as
    // they are, and only the line breaks change. A cut-off separator is no separator.
    const std::string bytes = "\xD6\xD0\n\xC2\n\xE2\x80";
    QCOMPARE(InputTextFromUtf8(bytes), std::string("\xD6\xD0\r\n\xC2\r\n\xE2\x80"));
}

void OutsideTextTest::lineBreaksOnly_data() {
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("input");

    QTest::newRow("every line break")
        << QString::fromUtf16(u"1\n2\r3\r\n4\u20285\u20296") << "1\r\n2\r\n3\r\n4\r\n5\r\n6";
    // Typed or set text may land anywhere in the box: a byte-order mark is no start of text
    // there, and a no-break space stays as typed (the program reads it as a space).
    QTest::newRow("byte-order mark and no-break space kept")
        << QString::fromUtf16(u"\uFEFF1\u00A02\n") << QString::fromUtf16(u"\uFEFF1\u00A02\r\n");
}

void OutsideTextTest::lineBreaksOnly() {
    QFETCH(QString, inside);
    QFETCH(QString, input);
    const QByteArray utf8 = inside.toUtf8();
    const std::string result =
        quorvel::text::WithCrLfLineBreaks({utf8.constData(), std::size_t(utf8.size())});
    QCOMPARE(QString::fromStdString(result), input);
}

QTEST_APPLESS_MAIN(OutsideTextTest)
#include "tst_outside_text.moc"

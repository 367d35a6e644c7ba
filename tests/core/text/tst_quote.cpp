// Quoting for messages: what a message repeats from outside reads back as the same bytes,
// is never longer than a short prefix, and carries no control character to the terminal.
#include <QtTest/QtTest>

#include <string>

#include "core/text/quote.h"

using quorvel::text::EscapeControlCharacters;
using quorvel::text::QuoteLine;
using quorvel::text::QuoteName;

class QuoteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quotesALine_data();
    void quotesALine();
    void quotesAName_data();
    void quotesAName();
    void escapesAMessage_data();
    void escapesAMessage();
};

namespace {

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Std(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

void QuoteTest::quotesALine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("quoted");

    QTest::newRow("plain") << QByteArray("4abc") << QByteArray("'4abc'");
    QTest::newRow("empty") << QByteArray() << QByteArray("''");
    QTest::newRow("space kept") << QByteArray("1 2") << QByteArray("'1 2'");
    QTest::newRow("single quote") << QByteArray("it's") << QByteArray("'it'\\''s'");
    QTest::newRow("colour sequence") << QByteArray("\x1b[31mx") << QByteArray("''$'\\033''[31mx'");
    QTest::newRow("title and colour sequences")
        << QByteArray("\x1b]0;PWNED\a\x1b[31mred")
        << QByteArray("''$'\\033'']0;PWNED'$'\\a\\033''[31mred'");
    QTest::newRow("NUL at the end") << QByteArray("3\0", 2) << QByteArray("'3'$'\\000'");
    QTest::newRow("tab, CR and LF by name")
        << QByteArray("a\tb\r\n") << QByteArray("'a'$'\\t''b'$'\\r\\n'");
    QTest::newRow("DEL") << QByteArray("\x7f") << QByteArray("''$'\\177'");
    QTest::newRow("C1 control sequence introducer") << QByteArray(
                                                           "\xc2\x9b"
                                                           "31m")
                                                    << QByteArray("''$'\\302\\233''31m'");
    QTest::newRow("byte that is not UTF-8") << QByteArray("1\xff") << QByteArray("'1'$'\\377'");
    QTest::newRow("character cut short") << QByteArray("\xe5\x9b") << QByteArray("''$'\\345\\233'");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("''$'\\300\\257'");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("''$'\\355\\240\\200'");
    QTest::newRow("Chinese passes") << QByteArray("四") << QByteArray("'四'");
    QTest::newRow("no-break space passes") << QByteArray("1\xc2\xa0") << QByteArray("'1\xc2\xa0'");
    QTest::newRow("sixty characters whole")
        << QByteArray(60, 'a') << QByteArray("'" + QByteArray(60, 'a') + "'");
    QTest::newRow("long line cut with an ellipsis")
        << QByteArray(200000, '7') << QByteArray("'" + QByteArray(60, '7') + "'…");
    QTest::newRow("long Chinese line cut at a character")
        << QByteArray("四").repeated(100) << QByteArray("'" + QByteArray("四").repeated(60) + "'…");
    QTest::newRow("escapes count as characters")
        << QByteArray(59, '1') + QByteArray("\x1b\x1b")
        << QByteArray("'" + QByteArray(59, '1') + "'$'\\033'…");
}

void QuoteTest::quotesALine() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, quoted);
    QCOMPARE(Bytes(QuoteLine(Std(line))), quoted);
}

void QuoteTest::quotesAName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("quoted");

    QTest::newRow("plain path") << QByteArray("/tmp/numbers-1.txt")
                                << QByteArray("/tmp/numbers-1.txt");
    QTest::newRow("Chinese name") << QByteArray("数据.txt") << QByteArray("数据.txt");
    QTest::newRow("empty name") << QByteArray() << QByteArray("''");
    QTest::newRow("space") << QByteArray("my numbers") << QByteArray("'my numbers'");
    QTest::newRow("shell character") << QByteArray("a;b") << QByteArray("'a;b'");
    QTest::newRow("colour sequence") << QByteArray("\x1b[31mx") << QByteArray("''$'\\033''[31mx'");
    QTest::newRow("line break") << QByteArray("a\nb") << QByteArray("'a'$'\\n''b'");
    QTest::newRow("long name kept whole") << QByteArray(300, 'n') << QByteArray(300, 'n');
}

void QuoteTest::quotesAName() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, quoted);
    QCOMPARE(Bytes(QuoteName(Std(name))), quoted);
}

void QuoteTest::escapesAMessage_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("escaped");

    QTest::newRow("plain") << QByteArray("x: No such file or directory")
                           << QByteArray("x: No such file or directory");
    QTest::newRow("Chinese") << QByteArray("请输入要计算的数据")
                             << QByteArray("请输入要计算的数据");
    QTest::newRow("colour sequence")
        << QByteArray("\x1b[31mx: gone") << QByteArray("\\033[31mx: gone");
    QTest::newRow("bell and invalid byte") << QByteArray("a\a\xff") << QByteArray("a\\007\\377");
    QTest::newRow("C1 control") << QByteArray("\xc2\x9b") << QByteArray("\\302\\233");
}

void QuoteTest::escapesAMessage() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, escaped);
    QCOMPARE(Bytes(EscapeControlCharacters(Std(message))), escaped);
}

QTEST_APPLESS_MAIN(QuoteTest)
#include "tst_quote.moc"

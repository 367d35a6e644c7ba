// The input box's rows without a widget: what a soft break is, the record of where they
// stand through edits, the mapping between the editor's places and the text's offsets, the
// planning of rows, and the walk over words and lines, which must find on a line broken
// into rows what it finds on the same line unbroken. Texts are written with '|' for a soft
// break.
#include <QRandomGenerator>
#include <QtTest>
#include <string>
#include <vector>

#include "desktop/platform/window/input_box/rows.h"
#include "desktop/platform/window/input_box/soft_breaks.h"
#include "desktop/platform/window/input_box/words.h"

using namespace quorvel::window::input_box;

namespace {

std::string WithBars(std::string text) {
    for (char& c : text) {
        if (c == '|') c = '\n';
    }
    return text;
}

std::string ShownWithBars(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsSoftBreakAt(text, i)) text[i] = '|';
    }
    return text;
}

// The rule applied to the whole of a document: where its soft breaks stand.
std::vector<EditorPosition> ScannedSoftBreaks(const std::string& bytes) {
    std::vector<EditorPosition> breaks;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (IsSoftBreakAt(bytes, i)) breaks.push_back({static_cast<long>(i)});
    }
    return breaks;
}

// The UTF-16 code units of UTF-8 bytes.
long CodeUnits(std::string_view bytes) {
    long units = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// An editor's document as the box's stands in for it: bytes, and the record kept in step
// with every change, told of it as the editor tells.
struct Document {
    explicit Document(std::string text) : bytes(WithBars(std::move(text))) {
        breaks.NoteInsertion({0}, static_cast<long>(bytes.size()));
    }
    void Insert(long at, const std::string& text) {
        breaks.NoteInsertion({at}, static_cast<long>(text.size()));
        bytes.insert(static_cast<std::size_t>(at), text);
    }
    void Remove(long at, long length) {
        breaks.NoteRemoval({at}, length);
        bytes.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
    }
    EditorPosition End() const { return {static_cast<long>(bytes.size())}; }
    SoftBreaks::ReadBytes Reader() const {
        return [this](EditorPosition from, EditorPosition to) {
            return std::string_view(bytes).substr(static_cast<std::size_t>(from.value),
                                                  static_cast<std::size_t>(to - from));
        };
    }
    TextWalk Walk() const {
        return TextWalk(breaks, Reader(), End(), [](char32_t) { return CharacterClass::Word; });
    }
    // Where a place of the document is in its text, counted in bytes.
    long TextByte(EditorPosition at) const { return at.value - breaks.CountBefore(at); }

    std::string bytes;
    SoftBreaks breaks{Reader()};
};

// Every character is one pixel wide, a Chinese one two, and a tab goes on to a multiple of 8.
double PixelAdvance(std::string_view bytes, std::size_t& i, double width) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead == '\t') {
        ++i;
        return (static_cast<int>(width) / 8 + 1) * 8.0;
    }
    i += lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return width + (lead >= 0xE0 ? 2.0 : 1.0);
}

}  // namespace

class TestRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void softBreakIsALoneLineFeed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<char>("before");
        QTest::addColumn<QByteArray>("copied");  // what leaves the box, LF line breaks
        QTest::newRow("none") << QByteArray("1,2") << '\0' << QByteArray("1,2");
        QTest::newRow("a lone LF") << QByteArray("1,\n2") << '\0' << QByteArray("1,2");
        QTest::newRow("CR LF") << QByteArray("1\r\n2") << '\0' << QByteArray("1\n2");
        QTest::newRow("soft break after CR LF")
            << QByteArray("1\r\n\n2") << '\0' << QByteArray("1\n2");
        QTest::newRow("LF at the start, CR in front")
            << QByteArray("\n2") << '\r' << QByteArray("\n2");
        QTest::newRow("LF at the start, no CR in front")
            << QByteArray("\n2") << '7' << QByteArray("2");
        QTest::newRow("only soft breaks") << QByteArray("\n\n") << '\0' << QByteArray();
        QTest::newRow("Chinese across one")
            << QByteArray("数\n据\r\n") << '\0' << QByteArray("数据\n");
        QTest::newRow("a lone CR stays") << QByteArray("1\r2") << '\0' << QByteArray("1\r2");
    }

    void softBreakIsALoneLineFeed() {
        QFETCH(QByteArray, bytes);
        QFETCH(char, before);
        QFETCH(QByteArray, copied);
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(QByteArray::fromStdString(CopiedText(view, before)), copied);
        std::string without = WithoutSoftBreaks(view, before);
        std::string expected = copied.toStdString();
        // Without the soft breaks alone, the line breaks stay CR LF.
        QCOMPARE(CopiedText(without, before), expected);
    }

    // Edits chosen by a fixed seed, as the editor tells of them: after each, the record says
    // what the rule finds in the whole document. As in the box, every CR is a CR LF's, which
    // no edit parts.
    void recordFollowsEveryEdit_data() {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u, 3u, 4u, 5u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }

    void recordFollowsEveryEdit() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Document document("12,|34\r\n5|6");
        const std::vector<std::string> pieces = {"7", "\n", "\r\n", "8,\n9", "\n\n", "数"};
        const auto between = [&](long at) {  // inside a CR LF, or a character
            const std::string& bytes = document.bytes;
            return at > 0 && at < static_cast<long>(bytes.size()) &&
                   ((bytes[at - 1] == '\r' && bytes[at] == '\n') || (bytes[at] & 0xC0) == 0x80);
        };
        for (int step = 0; step < 2000; ++step) {
            const auto size = static_cast<long>(document.bytes.size());
            const long at = static_cast<long>(random.bounded(static_cast<quint32>(size + 1)));
            if (between(at)) continue;
            if (random.bounded(3) != 0 || size == 0) {
                document.Insert(at, pieces[random.bounded(static_cast<quint32>(pieces.size()))]);
            } else {
                const long length =
                    std::min<long>(static_cast<long>(random.bounded(4u)) + 1, size - at);
                if (between(at + length)) continue;
                document.Remove(at, length);
            }
            if (random.bounded(4) == 0) continue;  // a look only now and then: insertions pile up
            QCOMPARE(document.breaks.Positions(), ScannedSoftBreaks(document.bytes));
        }
    }

    void offsetsMapBothWays_data() {
        QTest::addColumn<QString>("text");  // UTF-8, '|' for a soft break
        QTest::newRow("digits") << "1234|5678|90";
        QTest::newRow("at the start and end") << "|12|";
        QTest::newRow("two together") << "12||34";
        QTest::newRow("with CR LF") << "1\r\n2|3\r\n|4";
        QTest::newRow("Chinese and beyond the BMP") << QStringLiteral("数|据\U0001F600|x");
    }

    void offsetsMapBothWays() {
        QFETCH(QString, text);
        const Document document(text.toStdString());
        const auto offsetOf = [&](EditorPosition at) {
            return EditorOffset{CodeUnits(
                std::string_view(document.bytes).substr(0, static_cast<std::size_t>(at.value)))};
        };
        const std::string plain = WithoutSoftBreaks(document.bytes);
        for (long p = 0; p <= document.End().value; ++p) {
            const EditorPosition at{p};
            if (p < document.End().value && (document.bytes[p] & 0xC0) == 0x80) continue;
            // The text's offset counts the text in front, the soft breaks left out.
            const TextOffset offset = document.breaks.ToText(at, offsetOf(at));
            const long textBytes = document.TextByte(at);
            QCOMPARE(offset.value, CodeUnits(std::string_view(plain).substr(
                                       0, static_cast<std::size_t>(textBytes))));
            // And back, to the place past the soft breaks there.
            QCOMPARE(document.breaks.ToEditor(offset, offsetOf),
                     offsetOf(document.breaks.After(at)));
        }
    }

    void planSoftBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("longLine");
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("continues");  // the first line has soft breaks in front
        QTest::addColumn<bool>("goesOn");     // the last line has soft breaks behind
        QTest::addColumn<QString>("planned");
        // clang-format off
        QTest::newRow("short line") << "1,2,3" << 10 << 3.0 << false << false << "1,2,3";
        QTest::newRow("after the last comma that fits") << "11,22,33,44" << 5 << 6.0 << false << false << "11,22,|33,44";
        QTest::newRow("no comma: where it does not fit") << "1234567890" << 5 << 4.0 << false << false << "1234|5678|90";
        QTest::newRow("a value longer than a row") << "1,23456789" << 5 << 4.0 << false << false << "1,|2345|6789";
        QTest::newRow("after a space") << "12 34 56" << 5 << 5.0 << false << false << "12 |34 56";
        QTest::newRow("after a semicolon or a tab") << "ab cd;ef\tgh" << 5 << 10.0 << false << false << "ab cd;|ef\t|gh";
        QTest::newRow("only the long line") << "12\r\n1234567\r\n3" << 5 << 3.0 << false << false << "12\r\n123|456|7\r\n3";
        QTest::newRow("a first line in a broken line") << "123456\r\n78" << 100 << 3.0 << true << false << "123|456\r\n78";
        QTest::newRow("a last line in a broken line") << "12\r\n3456" << 100 << 3.0 << false << true << "12\r\n345|6";
        QTest::newRow("Chinese, two pixels each") << QStringLiteral("中中中") << 2 << 4.0 << false << false << QStringLiteral("中中|中");
        QTest::newRow("a character wider than a row") << QStringLiteral("中中") << 2 << 1.0 << false << false << QStringLiteral("中|中");
        QTest::newRow("no width: nothing broken") << "1234567890" << 5 << 0.0 << false << false << "1234567890";
        // clang-format on
    }

    void planSoftBreaks() {
        QFETCH(QString, text);
        QFETCH(int, longLine);
        QFETCH(double, available);
        QFETCH(bool, continues);
        QFETCH(bool, goesOn);
        QFETCH(QString, planned);
        const std::string bytes = text.toStdString();
        QVERIFY(!continues || !goesOn);
        const std::vector<std::size_t> breaks =
            PlanSoftBreaks({bytes, continues, goesOn}, static_cast<std::size_t>(longLine),
                           available, PixelAdvance);
        QCOMPARE(QString::fromStdString(ShownWithBars(WithSoftBreaks(bytes, breaks))), planned);
        // Whether planning is needed at all is known without it.
        if (!continues && !goesOn && !breaks.empty()) {
            QVERIFY(MayNeedSoftBreaks(0, bytes, 0, static_cast<std::size_t>(longLine)));
        }
        if (bytes.size() <= static_cast<std::size_t>(longLine)) {
            QVERIFY(!MayNeedSoftBreaks(0, bytes, 0, static_cast<std::size_t>(longLine)));
        }
    }

    void placesSurviveThePlanning() {
        // The text's bytes keep their order; a place in front of a soft break is after it.
        const std::vector<std::size_t> breaks = {2, 5};
        QCOMPARE(IndexWithSoftBreaks(0, breaks), std::size_t{0});
        QCOMPARE(IndexWithSoftBreaks(1, breaks), std::size_t{1});
        QCOMPARE(IndexWithSoftBreaks(2, breaks), std::size_t{3});
        QCOMPARE(IndexWithSoftBreaks(5, breaks), std::size_t{7});
        QCOMPARE(IndexWithSoftBreaks(6, breaks), std::size_t{8});
    }

    // The words and lines of a few texts, unbroken: the editor's rule.
    void walkFollowsTheEditorsRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("nextWord");
        QTest::addColumn<int>("previousWord");
        QTest::addColumn<int>("lineStart");
        QTest::addColumn<int>("lineEnd");
        // clang-format off
        QTest::newRow("digits") << "12345" << 2 << 5 << 0 << 0 << 5;
        QTest::newRow("comma-joined") << "12,34" << 0 << 2 << 0 << 0 << 5;
        QTest::newRow("from the comma") << "12,34" << 2 << 3 << 0 << 0 << 5;
        QTest::newRow("spaces after a word") << "12  34" << 0 << 4 << 0 << 0 << 6;
        QTest::newRow("back over spaces") << "12  34" << 4 << 6 << 0 << 0 << 6;
        QTest::newRow("lines") << "1\r\n23\r\n4" << 4 << 5 << 3 << 3 << 5;
        QTest::newRow("a line break is a run of its own") << "1\r\n\r\n2" << 1 << 5 << 0 << 0 << 1;
        // clang-format on
    }

    void walkFollowsTheEditorsRule() {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, nextWord);
        QFETCH(int, previousWord);
        QFETCH(int, lineStart);
        QFETCH(int, lineEnd);
        const Document document(text.toStdString());
        const TextWalk walk = document.Walk();
        const EditorPosition at{from};
        QCOMPARE(walk.NextWordStart(at).value, long{nextWord});
        QCOMPARE(walk.PreviousWordStart(at).value, long{previousWord});
        QCOMPARE(walk.LineStart(at).value, long{lineStart});
        QCOMPARE(walk.LineEnd(at).value, long{lineEnd});
    }

    // A line broken into rows behaves as the same line unbroken: from every place, each
    // command reaches the same place of the text.
    void walkPassesOverSoftBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("5,000 digits") << QString(5000, u'7');
        QTest::newRow("values joined by commas")
            << QStringLiteral("100400,100401,100402,").repeated(40);
        QTest::newRow("Chinese without commas") << QStringLiteral("中文数据").repeated(50);
        QTest::newRow("words, spaces and tabs") << QStringLiteral("ab cd\tef  gh;ij ").repeated(30);
        QTest::newRow("lines") << QStringLiteral("1\r\n22,33\r\n\r\n4444 5555\r\n").repeated(30);
    }

    void walkPassesOverSoftBreaks() {
        QFETCH(QString, text);
        const std::string plain = text.toStdString();
        const std::vector<std::size_t> breaks =
            PlanSoftBreaks({plain, false, false}, 0, 7.0, PixelAdvance);
        QVERIFY(!breaks.empty());
        const Document unbroken(plain);
        const Document broken(WithSoftBreaks(plain, breaks));
        QCOMPARE(broken.breaks.Positions().size(), breaks.size());
        const TextWalk plainWalk = unbroken.Walk();
        const TextWalk brokenWalk = broken.Walk();
        const auto textByte = [&](EditorPosition at) { return broken.TextByte(at); };
        for (long p = 0; p <= broken.End().value; ++p) {
            const EditorPosition at{p};
            const EditorPosition same{broken.TextByte(at)};
            if (p < broken.End().value && (broken.bytes[p] & 0xC0) == 0x80) continue;
            if (p > 0 && broken.bytes[p - 1] == '\r' && broken.bytes[p] == '\n') continue;
            QCOMPARE(textByte(brokenWalk.NextWordStart(at)), plainWalk.NextWordStart(same).value);
            QCOMPARE(textByte(brokenWalk.PreviousWordStart(at)),
                     plainWalk.PreviousWordStart(same).value);
            QCOMPARE(textByte(brokenWalk.NextCharacter(at)), plainWalk.NextCharacter(same).value);
            QCOMPARE(textByte(brokenWalk.PreviousCharacter(at)),
                     plainWalk.PreviousCharacter(same).value);
            QCOMPARE(textByte(brokenWalk.LineStart(at)), plainWalk.LineStart(same).value);
            QCOMPARE(textByte(brokenWalk.LineEnd(at)), plainWalk.LineEnd(same).value);
            QCOMPARE(textByte(brokenWalk.NextLineStart(at)), plainWalk.NextLineStart(same).value);
            const auto [wordFrom, wordTo] = brokenWalk.WordAround(at);
            const auto [plainFrom, plainTo] = plainWalk.WordAround(same);
            QCOMPARE(textByte(wordFrom), plainFrom.value);
            QCOMPARE(textByte(wordTo), plainTo.value);
            if (QTest::currentTestFailed()) {
                qWarning("at %ld of %s", p, ShownWithBars(broken.bytes).c_str());
                return;
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestRows)
#include "tst_rows.moc"

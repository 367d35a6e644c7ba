// The field picker on its own: the lines it gives for a column of records, taken whole where
// they are simple and a byte at a time where they are not, must be those of the byte at a time
// alone, with the same error at the same record, however the input is cut into pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/fields.h"
#include "cli/input.h"
#include "cli/native_road/column_passes.h"
#include "cli/native_road/native_statistics.h"
#include "cli/native_road/regular_files.h"
#include "tables.h"

using quorvel::cli::FieldChoice;
using quorvel::cli::FieldPicker;
using quorvel::cli::PickerPace;
using quorvel::cli::TwoPassStatus;

namespace {

struct Picked {
    bool ok;
    std::string lines;
    std::string error;
};

// `input` fed in pieces of `piece` bytes (the whole at once for 0).
Picked Pick(const FieldChoice& choice, PickerPace pace, const std::string& input,
            std::size_t piece) {
    FieldPicker picker(choice, pace);
    Picked picked{true, {}, {}};
    const std::size_t step = piece == 0 ? std::max<std::size_t>(input.size(), 1) : piece;
    for (std::size_t at = 0; picked.ok && at < input.size(); at += step)
        picked.ok = picker.Feed(std::string_view(input).substr(at, step), picked.lines);
    picked.ok = picked.ok && picker.Finish(picked.lines);
    picked.error = picker.error();
    return picked;
}

FieldChoice Choose(std::optional<char> separator, std::size_t number, std::string name = {},
                   bool header = false) {
    FieldChoice choice;
    choice.separator = separator;
    choice.number = number;
    choice.name = std::move(name);
    choice.header = header || !choice.name.empty();
    return choice;
}

// Records "i,v,x,x,..." of lengths that straddle the 64-byte blocks at every place, with a
// separator in every other byte.
std::string LongRecords(std::size_t count, std::size_t padding) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(i) + "," + std::to_string(i * 7 % 1000);
        for (std::size_t k = 0; k < padding + i % 7; ++k) text += ",x";
        text += "\n";
    }
    return text;
}

}  // namespace

struct WholeRecordsPickAsBytesRow {
    std::string row;
    FieldChoice choice;
    std::string input;
    std::string lines;  // what both give
    std::string error;  // and the error, if any
};

std::vector<WholeRecordsPickAsBytesRow> WholeRecordsPickAsBytesRows() {
    std::string expectedLong;
    for (std::size_t i = 0; i < 40; ++i) expectedLong += std::to_string(i * 7 % 1000) + "\n";
    // Fields of every length from none to 40 bytes, short ones copied in one move of 16
    // bytes and longer ones byte for byte, with more records after them and without.
    std::string everyLength;
    std::string everyLengthLines;
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string field =
            std::string("98765432109876543210987654321098765432109").substr(0, length);
        everyLength += "a," + field + ",zz\n";
        everyLengthLines += field + "\n";
    }
    // clang-format off
    return {
        {"first, middle and last field", Choose(',', 2), "1,2,3\n4,5,6\n7,8,9", "2\n5\n8\n", ""},
        {"the first field", Choose(',', 1), "1,2\n3,4\n", "1\n3\n", ""},
        {"the last field", Choose(',', 3), "1,2,3\n4,5,6\n", "3\n6\n", ""},
        {"empty fields and empty records", Choose(',', 1), "\n,\n\n,x\n", "\n\n\n\n", ""},
        {"more fields than chosen", Choose(';', 2), "a;b;c;d;e\nf;g;h;i;j\n", "b\ng\n", ""},
        {"records across the 64-byte blocks", Choose(',', 2), LongRecords(40, 20), expectedLong, ""},
        {"fields of every length", Choose(',', 2), everyLength, everyLengthLines, ""},
        {"a missing field after simple records", Choose(',', 3), "1,2,3\n4,5,6\n7,8\n9,9,9\n", "3\n6\n", "record 3 has no field 3"},
        {"a missing field at the end without a break", Choose(',', 2), "1,2\n3", "2\n", "record 2 has no field 2"},
        {"a quoted field among simple ones", Choose(',', 2), "1,2\n\"a,b\",\"3\n4\"\n5,6\n", "2\n3\n4\n6\n", ""},
        {"a quote later in the record", Choose(',', 1), "1,2\n3,\"x\ny\"\n5,6\n", "1\n3\n5\n", ""},
        {"a quote inside a field is a byte", Choose(',', 2), "1,a\"b\n2,c\n", "a\"b\nc\n", ""},
        {"an open quote at the end", Choose(',', 2), "1,2\n3,\"4\n", "2\n", "record 2 ends inside a quoted field"},
        {"CR LF, CR and LF mixed", Choose(',', 2), "1,2\r\n3,4\r5,6\n7,8\r\n", "2\n4\n6\n8\n", ""},
        {"a byte-order mark, then simple records", Choose(',', 1), "\xEF\xBB\xBF" "1,2\n3,4\n", "1\n3\n", ""},
        {"part of a byte-order mark", Choose(',', 1), "\xEF\xBB" "1,2\n3,4\n", "\xEF\xBB" "1\n3\n", ""},
        {"a header names the field", Choose(',', 0, "b"), "a,b\n1,2\n3,4\n", "2\n4\n", ""},
        {"a header skipped", Choose(',', 1, "", true), "a,b\n1,2\n3,4\n", "1\n3\n", ""},
        {"a name the header lacks", Choose(',', 0, "c"), "a,b\n1,2\n", "", "no field named 'c' in the header"},
        {"a quote is a separator like another", Choose('"', 2), "1\"2\"3\n4\"5\n", "2\n5\n", ""},
        {"tabs, where quotes are bytes", Choose('\t', 2), "1\t\"2\n3\t4\"\n", "\"2\n4\"\n", ""},
        {"a separator that is a line break", Choose('\n', 1), "1\n2\n", "1\n2\n", ""},
        {"a CR as the separator", Choose('\r', 1), "1\r\n2\n", "1\n2\n", ""},
        {"blank-separated records", Choose(std::nullopt, 2), " a  1\nb\t2 \n\n", "1\n2\n", "record 3 has no field 2"},
    };
    // clang-format on
}

class WholeRecordsPickAsBytesTest : public ::testing::TestWithParam<WholeRecordsPickAsBytesRow> {};

TEST_P(WholeRecordsPickAsBytesTest, wholeRecordsPickAsBytes) {
    const auto& row = GetParam();
    const Picked bytewise = Pick(row.choice, PickerPace::Bytes, row.input, 0);
    ASSERT_EQ(bytewise.lines, row.lines);
    ASSERT_EQ(bytewise.error, row.error);
    ASSERT_EQ(bytewise.ok, row.error.empty());
    for (const std::size_t piece : {0, 1, 2, 3, 5, 8, 13, 64, 65}) {
        const Picked whole = Pick(row.choice, PickerPace::Records, row.input, piece);
        ASSERT_EQ(whole.lines, row.lines) << "pieces of " << piece;
        ASSERT_EQ(whole.error, row.error) << "pieces of " << piece;
        ASSERT_EQ(whole.ok, bytewise.ok) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(TestFields, WholeRecordsPickAsBytesTest,
                         ::testing::ValuesIn(WholeRecordsPickAsBytesRows()),
                         quorvel::testing::RowName());

// The two passes over a column of a regular file, in windows of a few bytes on up to three
// threads, against the picker and the reader a pipe goes through: the same fields where every
// field is a plain number, and the reader's road (NotPlain) for all else.
struct ColumnPassesReadAsAPipeRow {
    std::string row;
    FieldChoice choice;
    std::string input;
    TwoPassStatus status;
};

namespace {

// Records "i,v" of values that need every digit, some quoted with a line break inside
// the quotes of the other field, so that parts start inside quotes.
std::string Table(std::size_t count, bool quoted) {
    std::string text = "n,v\n";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string value = std::to_string(i * 37 % 1000) + "." + std::to_string(i % 7);
        if (quoted && i % 3 == 0) {
            text += "\"" + std::to_string(i) + "\n,\n\"\"\n\"," + value + "\r\n";
        } else {
            text += std::to_string(i) + "," + value + "\n";
        }
    }
    return text;
}

// Values whose sums round differently in another order: each must be added in turn.
std::string OrderSensitive(std::size_t count) {
    static const char* const kValues[] = {"1e16", "1.5", "-1e16", "0.3", "3e15", "7", "-2.5e15"};
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += std::to_string(i) + "," + kValues[i * 5 % 7] + "\n";
    return text;
}

}  // namespace

std::vector<ColumnPassesReadAsAPipeRow> ColumnPassesReadAsAPipeRows() {
    // clang-format off
    return {
        {"simple records", Choose(',', 2, "", true), Table(300, false), TwoPassStatus::Computed},
        {"line breaks inside quotes", Choose(',', 0, "v"), Table(300, true), TwoPassStatus::Computed},
        {"a byte-order mark and no last break", Choose(',', 1), "\xEF\xBB\xBF" "1,a\n2,b\n3,c", TwoPassStatus::Computed},
        {"sums that depend on the order", Choose(',', 2), OrderSensitive(500), TwoPassStatus::Computed},
        {"blank-separated", Choose(std::nullopt, 2), " a 1.5\n\tb\t2 \nc  3\n", TwoPassStatus::Computed},
        {"a field that is not a number", Choose(',', 2), Table(100, false) + "x,y\n" + Table(20, false), TwoPassStatus::NotPlain},
        {"a record without the field", Choose(',', 2), Table(100, false) + "x\n", TwoPassStatus::NotPlain},
        {"an open quote at the end", Choose(',', 2), Table(100, false) + "x,\"1\n", TwoPassStatus::NotPlain},
        {"a name the header lacks", Choose(',', 0, "w"), Table(10, false), TwoPassStatus::NotPlain},
        {"a header alone", Choose(',', 1, "", true), "a,b\n", TwoPassStatus::Empty},
        {"nothing", Choose(',', 1), "", TwoPassStatus::Empty},
    };
    // clang-format on
}

class ColumnPassesReadAsAPipeTest : public ::testing::TestWithParam<ColumnPassesReadAsAPipeRow> {};

TEST_P(ColumnPassesReadAsAPipeTest, columnPassesReadAsAPipe) {
    const auto& row = GetParam();
    // What the reader of a pipe computes from the picked lines.
    std::string expected;
    {
        FieldPicker picker(row.choice, PickerPace::Bytes);
        std::string lines;
        const bool picked = picker.Feed(row.input, lines) && picker.Finish(lines);
        quorvel::cli::ReaderSettings settings{false, false, std::size_t{1} << 30};
        quorvel::cli::InputReader reader(settings);
        reader.Feed(lines);
        const quorvel::cli::ReadOutcome outcome = reader.Finish();
        if (picked && outcome.road == quorvel::cli::Road::Native) {
            const auto f = quorvel::cli::NativeFields(outcome.numbers);
            expected = f[0] + " " + f[1] + " " + f[2] + " " + f[3];
        }
        ASSERT_EQ(row.status == TwoPassStatus::Computed, !expected.empty());
        ASSERT_EQ(row.status == TwoPassStatus::Empty,
                  picked && outcome.road == quorvel::cli::Road::Empty);
    }
    const quorvel::cli::BytesInput input(row.input);
    for (const unsigned threads : {1u, 2u, 3u}) {
        for (const std::size_t block : {1, 2, 3, 5, 8, 64, 1 << 20}) {
            for (const std::size_t kept : {0, 1 << 20}) {
                const quorvel::cli::TwoPassResult result =
                    quorvel::cli::ComputeColumnPasses(input, row.choice, {threads, block, kept});
                const auto& f = result.fields;
                ASSERT_EQ(result.status, row.status)
                    << threads << " threads, blocks of " << block << ": " << result.error;
                if (row.status == TwoPassStatus::Computed) {
                    ASSERT_EQ(f[0] + " " + f[1] + " " + f[2] + " " + f[3], expected)
                        << threads << " threads, blocks of " << block;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TestFields, ColumnPassesReadAsAPipeTest,
                         ::testing::ValuesIn(ColumnPassesReadAsAPipeRows()),
                         quorvel::testing::RowName());

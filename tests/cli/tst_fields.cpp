// The field picker on its own: the lines it gives for a column of records, taken whole where
// they are simple and a byte at a time where they are not, must be those of the byte at a time
// alone, with the same error at the same record, however the input is cut into pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/fields.h"
#include "tables.h"

using quorvel::cli::FieldChoice;
using quorvel::cli::FieldPicker;
using quorvel::cli::PickerPace;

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
    // clang-format off
    return {
        {"first, middle and last field", Choose(',', 2), "1,2,3\n4,5,6\n7,8,9", "2\n5\n8\n", ""},
        {"the first field", Choose(',', 1), "1,2\n3,4\n", "1\n3\n", ""},
        {"the last field", Choose(',', 3), "1,2,3\n4,5,6\n", "3\n6\n", ""},
        {"empty fields and empty records", Choose(',', 1), "\n,\n\n,x\n", "\n\n\n\n", ""},
        {"more fields than chosen", Choose(';', 2), "a;b;c;d;e\nf;g;h;i;j\n", "b\ng\n", ""},
        {"records across the 64-byte blocks", Choose(',', 2), LongRecords(40, 20), expectedLong, ""},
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

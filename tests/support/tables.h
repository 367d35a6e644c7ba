// Tables of test rows on GoogleTest: a table is a struct whose first member, `row`, says
// what the row shows, and each row runs as one test of a parameterised suite, named after it:
//
//     INSTANTIATE_TEST_SUITE_P(Text, SplitTextTest, ::testing::ValuesIn(SplitTextRows()),
//                              quorvel::testing::RowName());
//
// runs "Text/SplitTextTest.splitText/three_lines" for the row named "three lines". A failed
// assertion ends its own row alone, as a failed comparison of a Qt Test data row did.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>

namespace quorvel::testing {

// A row's test name: its name with every run of characters other than ASCII letters and digits
// as one '_', as GoogleTest wants it, and a sign before a number as a word ("-0" is "minus_0").
// Two rows whose names differ only in what is dropped would share a name, which GoogleTest
// refuses when the suite starts.
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        const std::string& row = info.param.row;
        std::string name;
        const auto isAlnum = [](char c) {
            return static_cast<unsigned char>(c) < 0x80 &&
                   std::isalnum(static_cast<unsigned char>(c));
        };
        for (std::size_t i = 0; i < row.size(); ++i) {
            const char c = row[i];
            const bool sign = (c == '-' || c == '+') && i + 1 < row.size() &&
                              std::isdigit(static_cast<unsigned char>(row[i + 1])) &&
                              (i == 0 || !isAlnum(row[i - 1]));
            if (sign) {
                if (!name.empty() && name.back() != '_') name += '_';
                name += c == '-' ? "minus_" : "plus_";
            } else if (isAlnum(c)) {
                name += c;
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        while (!name.empty() && name.back() == '_') name.pop_back();
        return name.empty() ? "row_" + std::to_string(info.index) : name;
    }
};

}  // namespace quorvel::testing

// A failed row prints as its name, not as the bytes of its struct. (A row struct is declared in
// the test's own file, at namespace scope, so this is found for it and for nothing else.)
template <class Row, class = decltype(std::declval<const Row&>().row)>
std::ostream& operator<<(std::ostream& stream, const Row& row) {
    return stream << '"' << row.row << '"';
}

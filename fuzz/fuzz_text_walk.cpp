// The character walk of the text routines: SplitText, CountPieces and IsCharacterStart
// against a plain byte-by-byte walk. The first byte of the input chooses the length of a
// delimiter (0 to 4) taken from the bytes after it; the rest is the text. Each text is also
// split at the line break and at "|", the two delimiters the program uses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text.h"
#include "fuzz/check.h"
#include "tests/support/plain_text.h"

namespace {

using quorvel::fuzz::Fail;
using quorvel::fuzz::PrintBytes;

void CheckSplit(std::string_view text, std::string_view delimiter) {
    const std::vector<std::string> expected = quorvel::testing::plain::Split(text, delimiter);
    const quorvel::text::TextArray pieces = quorvel::text::SplitText(text, delimiter);
    const size_t count = quorvel::text::CountPieces(text, delimiter);
    bool same = pieces.size() == expected.size() && count == expected.size();
    for (size_t i = 0; same && i < pieces.size(); ++i) same = pieces[i] == expected[i];
    if (same) return;
    PrintBytes("text", text);
    PrintBytes("delimiter", delimiter);
    for (const auto& piece : expected) PrintBytes("expected piece", piece);
    for (const auto& piece : pieces) PrintBytes("SplitText piece", piece);
    std::fprintf(stderr, "  CountPieces: %zu, expected %zu\n", count, expected.size());
    Fail("SplitText or CountPieces differs from the plain walk");
}

void CheckCharacterStarts(std::string_view text) {
    const std::vector<bool> starts = quorvel::testing::plain::CharacterStarts(text);
    for (size_t at = 0; at < text.size(); ++at) {
        if (quorvel::text::IsCharacterStart(text, at) == starts[at]) continue;
        PrintBytes("text", text);
        std::fprintf(stderr, "  IsCharacterStart(%zu) is %d, the walk says %d\n", at, !starts[at],
                     static_cast<int>(starts[at]));
        Fail("IsCharacterStart differs from the plain walk");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t delimiterLength = std::min<size_t>(data[0] % 5, size - 1);
    const std::string_view delimiter = input.substr(1, delimiterLength);
    const std::string_view text = input.substr(1 + delimiterLength);

    CheckSplit(text, delimiter);
    CheckSplit(text, "\r\n");
    CheckSplit(text, "|");
    CheckCharacterStarts(text);
    return 0;
}

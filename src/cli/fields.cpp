#include "cli/fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cli/language.h"
#include "core/text/outside_text.h"
#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

// The bytes that end a field or ask for the byte at a time: bit i is set where p[i] is one
// of the four.
class ByteSet {
public:
    ByteSet(char a, char b, char c, char d)
        : bytes_{a, b, c, d}
#if defined(__SSE2__)
          ,
          a_(_mm_set1_epi8(a)),
          b_(_mm_set1_epi8(b)),
          c_(_mm_set1_epi8(c)),
          d_(_mm_set1_epi8(d))
#endif
    {
    }

    // Of the 64 bytes from p.
    std::uint64_t In64(const char* p) const {
#if defined(__SSE2__)
        std::uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a_), _mm_cmpeq_epi8(v, b_)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, c_), _mm_cmpeq_epi8(v, d_)));
            mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
                    << (16 * k);
        }
        return mask;
#else
        return InFirst(p, 64);
#endif
    }

    // Of the first n (at most 64) bytes from p.
    std::uint64_t InFirst(const char* p, std::size_t n) const {
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (c == bytes_[0] || c == bytes_[1] || c == bytes_[2] || c == bytes_[3])
                mask |= std::uint64_t{1} << i;
        }
        return mask;
    }

private:
    char bytes_[4];
#if defined(__SSE2__)
    __m128i a_, b_, c_, d_;
#endif
};

}  // namespace

FieldPicker::FieldPicker(FieldChoice choice, PickerPace pace)
    : choice_(std::move(choice)),
      quoting_(choice_.separator == ','),
      // A separator that is a line break never separates: the byte at a time knows it.
      wholeRecords_(pace == PickerPace::Records && choice_.separator &&
                    *choice_.separator != '\n' && *choice_.separator != '\r'),
      wanted_(choice_.number > 0 ? choice_.number - 1 : 0),
      named_(choice_.name.empty()) {}

bool FieldPicker::AtRecordStart() const {
    return AtSimpleRecordStart() && !afterBlanks_ && error_.empty();
}

FieldPicker FieldPicker::PartStart() const {
    FieldPicker part = *this;
    part.field_ = 0;
    part.fieldStarted_ = part.afterBlanks_ = part.inQuotes_ = part.quoteInQuotes_ = false;
    part.afterCr_ = false;
    part.current_.clear();
    return part;
}

void FieldPicker::ContinueWith(const FieldPicker& part, std::size_t partFirstRecord) {
    const std::size_t records = record_ + (part.record_ - partFirstRecord);
    *this = part;
    record_ = records;
}

bool FieldPicker::AtSimpleRecordStart() const {
    return started_ && !afterCr_ && !inQuotes_ && field_ == 0 && !fieldStarted_ && !InHeader();
}

const char* FieldPicker::TakeSimpleRecords(const char* p, const char* const e, std::string& lines) {
    const char separator = *choice_.separator;
    // Without quoting a quote is a byte like any other: a LF stands in its place.
    const ByteSet special(separator, '\n', '\r', quoting_ ? '"' : '\n');
    const std::size_t wanted = wanted_;
    const char* record = p;  // the start of the record at hand
    std::size_t field = 0;
    const char* fieldStart = wanted == 0 ? record : nullptr;
    const char* fieldEnd = nullptr;
    // A field and its LF are never longer than their record: the lines taken fit in as many
    // bytes as the records, and are written in place, the string cut to them at the end.
    const std::size_t before = lines.size();
    lines.resize(before + static_cast<std::size_t>(e - p));
    char* out = lines.data() + before;
    for (const char* block = p; block < e; block += 64) {
        const std::size_t n = std::min<std::size_t>(64, static_cast<std::size_t>(e - block));
        std::uint64_t mask = n == 64 ? special.In64(block) : special.InFirst(block, n);
        for (; mask != 0; mask &= mask - 1) {
            const char* const at = block + __builtin_ctzll(mask);
            const char c = *at;
            if (c == separator) {
                ++field;
                if (field == wanted) {
                    fieldStart = at + 1;
                } else if (field == wanted + 1) {
                    fieldEnd = at;
                }
                continue;
            }
            // A CR or a quote, or too few fields: the byte at a time takes this record (and
            // words the error).
            if (c != '\n' || field < wanted) {
                lines.resize(static_cast<std::size_t>(out - lines.data()));
                return record;
            }
            if (fieldEnd == nullptr) fieldEnd = at;
            const std::size_t length = static_cast<std::size_t>(fieldEnd - fieldStart);
            if (length <= 16 && e - fieldStart >= 16) {
                // A short field in one move of 16 bytes: the bytes after it are overwritten
                // by the next line, or cut off at the end.
                std::memcpy(out, fieldStart, 16);
            } else {
                std::memcpy(out, fieldStart, length);
            }
            out[length] = '\n';
            out += length + 1;
            ++record_;
            record = at + 1;
            field = 0;
            fieldStart = wanted == 0 ? record : nullptr;
            fieldEnd = nullptr;
        }
    }
    lines.resize(static_cast<std::size_t>(out - lines.data()));
    return record;  // the record the input ends inside is the byte at a time's
}

bool FieldPicker::Feed(std::string_view bytes, std::string& lines) {
    if (!error_.empty()) return false;
    const char* p = bytes.data();
    const char* const e = p + bytes.size();
    while (p != e) {
        if (wholeRecords_ && AtSimpleRecordStart()) {
            p = TakeSimpleRecords(p, e, lines);
            if (p == e) break;
        }
        const char c = *p++;
        if (!started_) {
            // A byte-order mark at the very start is dropped, as the rule for text from
            // outside drops it.
            const std::string_view mark = text::kUtf8ByteOrderMark;
            if (c == mark[startMatched_]) {
                if (++startMatched_ == mark.size()) started_ = true;
                continue;
            }
            if (!TakeHeldMark(lines)) return false;
        }
        if (!Take(c, lines)) return false;
    }
    return true;
}

bool FieldPicker::TakeHeldMark(std::string& lines) {
    started_ = true;
    // The start of a byte-order mark that did not come whole is text.
    for (const char held : std::string(text::kUtf8ByteOrderMark.substr(0, startMatched_)))
        if (!Take(held, lines)) return false;
    return true;
}

bool FieldPicker::Finish(std::string& lines) {
    if (!error_.empty()) return false;
    if (!started_ && !TakeHeldMark(lines)) return false;
    if (inQuotes_ && !quoteInQuotes_) {
        error_ = Fill(Tr("record %s ends inside a quoted field"), {std::to_string(record_ + 1)});
        return false;
    }
    inQuotes_ = quoteInQuotes_ = false;
    // The last record needs no line break.
    if (fieldStarted_ || field_ > 0 || afterBlanks_) return EndRecord(lines);
    return true;
}

void FieldPicker::NextField() {
    if (InHeader()) {
        if (!named_ && current_ == choice_.name) {
            wanted_ = field_;
            named_ = true;
        }
        current_.clear();
    }
    ++field_;
    fieldStarted_ = false;
}

bool FieldPicker::Take(char c, std::string& lines) {
    if (afterCr_) {
        afterCr_ = false;
        if (c == '\n') return true;  // the LF of CR LF
    }
    const bool keep = InHeader() || field_ == wanted_;
    if (inQuotes_) {
        if (!quoteInQuotes_) {
            if (c == '"') {
                quoteInQuotes_ = true;
            } else if (keep) {
                current_ += c;
            }
            return true;
        }
        quoteInQuotes_ = false;
        if (c == '"') {  // "" stands for one quote
            if (keep) current_ += '"';
            return true;
        }
        inQuotes_ = false;  // that was the closing quote; c follows the field
    }
    if (c == '\n' || c == '\r') {
        afterCr_ = c == '\r';
        return EndRecord(lines);
    }
    if (!choice_.separator) {
        if (c == ' ' || c == '\t') {
            afterBlanks_ = afterBlanks_ || fieldStarted_;
            return true;
        }
        if (afterBlanks_) {
            afterBlanks_ = false;
            NextField();
        }
    } else if (c == *choice_.separator) {
        NextField();
        return true;
    }
    if (quoting_ && c == '"' && !fieldStarted_) {
        inQuotes_ = fieldStarted_ = true;
        return true;
    }
    fieldStarted_ = true;
    if (InHeader() || field_ == wanted_) current_ += c;
    return true;
}

bool FieldPicker::EndRecord(std::string& lines) {
    // Fields separated by a character: a record has one more than its separators, an empty
    // line one empty field. Blank-separated: as many as hold something.
    const std::size_t fields = choice_.separator || fieldStarted_ ? field_ + 1 : field_;
    if (InHeader()) {
        NextField();
        if (!named_) {
            error_ = Fill(Tr("no field named %s in the header"), {text::QuoteLine(choice_.name)});
            return false;
        }
    } else {
        if (wanted_ >= fields) {
            error_ = Fill(Tr("record %s has no field %s"),
                          {std::to_string(record_ + 1), std::to_string(wanted_ + 1)});
            return false;
        }
        lines += current_;
        lines += '\n';
    }
    ++record_;
    field_ = 0;
    fieldStarted_ = afterBlanks_ = false;
    current_.clear();
    return true;
}

}  // namespace quorvel::cli

#include "cli/fields.h"

#include <utility>

#include "cli/language.h"
#include "core/text/outside_text.h"
#include "core/text/quote.h"

namespace quorvel::cli {

FieldPicker::FieldPicker(FieldChoice choice)
    : choice_(std::move(choice)),
      quoting_(choice_.separator == ','),
      wanted_(choice_.number > 0 ? choice_.number - 1 : 0),
      named_(choice_.name.empty()) {}

bool FieldPicker::Feed(std::string_view bytes, std::string& lines) {
    if (!error_.empty()) return false;
    for (const char c : bytes) {
        if (!started_) {
            // A byte-order mark at the very start is dropped, as the rule for text from
            // outside drops it.
            const std::string_view mark = text::kUtf8ByteOrderMark;
            if (c == mark[startMatched_]) {
                if (++startMatched_ == mark.size()) started_ = true;
                continue;
            }
            started_ = true;
            for (const char held : std::string(mark.substr(0, startMatched_)))
                if (!Take(held, lines)) return false;
        }
        if (!Take(c, lines)) return false;
    }
    return true;
}

bool FieldPicker::Finish(std::string& lines) {
    if (!error_.empty()) return false;
    if (!started_) {
        started_ = true;
        for (const char held : std::string(text::kUtf8ByteOrderMark.substr(0, startMatched_)))
            if (!Take(held, lines)) return false;
    }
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

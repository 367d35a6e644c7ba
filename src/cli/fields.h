// One column of CSV, TSV or blank-separated data: the chosen field of every record becomes
// one line of the text that quorvel-cv reads, on either road, as if those lines had been
// given. Records end at LF, CR or CR LF; a byte-order mark at the very start is dropped.
//
// With a comma as the separator, fields may be quoted as RFC 4180 has it: a quoted field
// holds separators, line breaks and doubled quotes ("" for "). What a field holds is left to
// the calculation: a quoted "1,234" is a line holding a comma, which splits into two values
// as such a line does, and --strict names it. A record without the chosen field is an error
// that names the record.
//
// Every byte can be taken one at a time by that rule (Take). Most records of a large table
// split at a separator character hold nothing it has to weigh: no quote, no CR. Those are
// taken a whole record at a time, by finding the separators and the LF among 64 bytes at once
// (TakeSimpleRecords), which gives the same lines; a record holding anything else, and the
// record a piece of input ends inside, are left to the byte at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cli {

struct FieldChoice {
    // The separator of fields, or none for runs of blanks and tabs (leading ones ignored).
    std::optional<char> separator = '\t';
    std::size_t number = 1;  // counted from 1; 0 when `name` chooses it
    std::string name;        // a field of the header, whose first record names the fields
    bool header = false;     // the first record is a header, not data
};

// How the picker takes records: whole ones when they are simple (the usual way), or every byte
// one at a time (for comparing the two).
enum class PickerPace { Records, Bytes };

class FieldPicker {
public:
    explicit FieldPicker(FieldChoice choice, PickerPace pace = PickerPace::Records);

    // Takes the next bytes of the input and appends the chosen fields, each with a LF, to
    // `lines`. False once a record lacks the field: `error()` says which.
    bool Feed(std::string_view bytes, std::string& lines);
    // The input has ended.
    bool Finish(std::string& lines);
    const std::string& error() const { return error_; }

    // Picking one input in parts, on several threads. A part that starts after a LF is picked
    // by a copy of the picker that stands at the start of a record (PartStart, once the
    // picker can start parts: past a byte-order mark and the header). That holds where the
    // picker of the part before stands at a record start after it (AtRecordStart): the LF
    // ended a record, and was not inside quotes. Then ContinueWith(part, records()) of the
    // copy, before it picked, carries on where the part ended, counting its records on.
    bool CanStartParts() const { return started_ && !InHeader() && error_.empty(); }
    bool AtRecordStart() const;
    FieldPicker PartStart() const;
    std::size_t records() const { return record_; }
    void ContinueWith(const FieldPicker& part, std::size_t partFirstRecord);

private:
    bool Take(char c, std::string& lines);
    bool AtSimpleRecordStart() const;
    bool TakeHeldMark(std::string& lines);
    const char* TakeSimpleRecords(const char* p, const char* e, std::string& lines);
    bool InHeader() const { return choice_.header && record_ == 0; }
    void NextField();
    bool EndRecord(std::string& lines);

    FieldChoice choice_;
    bool quoting_;
    bool wholeRecords_;   // simple records may be taken whole
    std::size_t wanted_;  // the chosen field, from 0 (once the header has named it)
    bool named_;          // the header has named the chosen field
    std::size_t record_ = 0;
    std::size_t field_ = 0;         // the field at hand, from 0
    std::size_t startMatched_ = 0;  // bytes of a byte-order mark met at the very start
    bool started_ = false;          // past the possible byte-order mark
    bool fieldStarted_ = false;     // a byte (or an opening quote) of the field at hand
    bool afterBlanks_ = false;      // blanks after a field: the next byte starts another
    bool inQuotes_ = false;
    bool quoteInQuotes_ = false;  // a quote inside quotes: the end, or the first of ""
    bool afterCr_ = false;
    std::string current_;  // the chosen field's bytes so far, or a header field's
    std::string error_;
};

}  // namespace quorvel::cli

/*
 * Turns quorvel-cv's messages into the user's language. UseTheUsersLanguage takes two locale
 * categories from the environment and binds the text domain to a catalog folder. It finds that
 * folder next to the running program when /proc says where it is, and otherwise uses the built-in
 * path. It also hands the engine-start message to scriptcontrol. Tr then looks texts up through
 * dgettext, and Fill puts values into the translated patterns. The engine's failure texts are only
 * marked with TrLater in the table; MessageFor translates them when it words a failure.
 */
#include "cli/language.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>

#include "core/platform/scriptcontrol/engine_start.h"
#include "core/text/quote.h"

namespace quorvel::cli {

namespace {

constexpr const char* kTextDomain = "quorvel-cv";

// The folder of the running program, from /proc; empty where it cannot be read.
std::string ProgramFolder() {
    char path[4096];
    // readlink writes no terminating NUL, so the length it returns is what builds the string; one
    // byte is kept back from the buffer.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<std::size_t>(length));
    // Cuts at the last slash, so "/usr/bin/quorvel-cv" gives "/usr/bin".
    return program.substr(0, program.rfind('/'));
}

// The engine's failure texts (the script host's failure table) in English.
const char* OutcomeInEnglish(script::CallOutcome outcome) {
    using script::CallOutcome;
    switch (outcome) {
        case CallOutcome::Success: return "";
        // TrLater gives the English back unchanged; the translation happens in MessageFor, where
        // Tr is applied to the result.
        case CallOutcome::NoEngine: return TrLater("the object is empty");
        case CallOutcome::NoDispatch: return TrLater("the object has no call interface");
        case CallOutcome::NoTypeInfo: return TrLater("the object has no type information");
        case CallOutcome::UnknownName: return TrLater("the property or method was not found");
        case CallOutcome::TooManyArguments: return TrLater("too many arguments were given");
        case CallOutcome::BadParamCount: return TrLater("wrong number of arguments");
        case CallOutcome::BadVarType: return TrLater("an argument has an invalid type");
        case CallOutcome::Exception: return TrLater("an exception occurred");
        case CallOutcome::MemberNotFound: return TrLater("the member was not found");
        case CallOutcome::NoNamedArgs: return TrLater("named arguments are not supported");
        case CallOutcome::Overflow: return TrLater("overflow");
        case CallOutcome::ParamNotFound: return TrLater("the argument was not found");
        case CallOutcome::TypeMismatch: return TrLater("type mismatch");
        case CallOutcome::ParamNotOptional: return TrLater("a required argument was left out");
        case CallOutcome::OtherFailure: return TrLater("the call failed for another reason");
        case CallOutcome::ResultTypeMismatch:
            return TrLater("the call succeeded, but its result has the wrong type");
        case CallOutcome::TimedOut: return TrLater("the time limit of the calculation was reached");
    }
    // Reached only by a value that none of the named cases matches.
    return "";
}

}  // namespace

void UseTheUsersLanguage() {
    // Only these two categories follow the environment, so numbers are read and written under the
    // C locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    const std::string folder = ProgramFolder();
    // With no known folder the built-in path is used; otherwise the relative path is joined to the
    // program's folder.
    const std::string catalogs = folder.empty() ? std::string(QUORVEL_LOCALEDIR)
                                                : folder + "/" QUORVEL_LOCALEDIR_FROM_BINDIR;
    ::bindtextdomain(kTextDomain, catalogs.c_str());
    // The engine's failure while starting is worded before it can happen.
    scriptcontrol::SetEngineCannotStartMessage(EngineCannotStartMessage);
}

// (The empty text would give the catalog's header.)
const char* Tr(const char* english) {
    return *english == '\0' ? english : ::dgettext(kTextDomain, english);
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string filled;
    auto value = values.begin();
    std::size_t start = 0;
    // Stops at whichever runs out first. Fill("a %s b %s", {"1"}) appends "a " and "1", and start
    // becomes 4. The loop then ends with no value left, and " b %s" is copied as it stands, giving
    // "a 1 b %s". Values are never scanned for "%s".
    for (std::size_t at = pattern.find("%s"); at != std::string_view::npos && value != values.end();
         at = pattern.find("%s", start)) {
        filled.append(pattern, start, at - start);
        filled.append(*value++);
        start = at + 2;
    }
    filled.append(pattern, start);
    return filled;
}

std::string MessageFor(const script::Calculation& calculation) {
    using script::CalculationStatus;
    switch (calculation.status) {
        case CalculationStatus::Computed: return {};
        case CalculationStatus::EmptyInput:
            return Tr("the input is empty: no numbers to calculate");
        case CalculationStatus::InputTooLarge: return Tr("the input is too large to calculate");
        case CalculationStatus::NotEnoughMemory: {
            const script::MemoryMegabytes megabytes = script::MemoryInMegabytes(calculation);
            return Fill(Tr("not enough memory to calculate this much data (about %s MB needed, "
                           "%s MB available)"),
                        {std::to_string(megabytes.needed), std::to_string(megabytes.available)});
        }
        // Both statuses word the engine's call outcome. Success maps to "", which Tr passes
        // through unchanged.
        case CalculationStatus::TimedOut:
        case CalculationStatus::NoResult:
            return Fill(Tr("calculation failed: %s"),
                        {Tr(OutcomeInEnglish(calculation.engineOutcome))});
    }
    return {};
}

std::string MessageFor(script::CalculationStatus status) {
    // Only the status is set, so this suits statuses whose message uses no other field.
    script::Calculation calculation;
    calculation.status = status;
    return MessageFor(calculation);
}

std::string EngineCannotStartMessage() {
    return Fill(Tr("the calculation engine cannot start: the address space is too small; the "
                   "address-space limit (ulimit -v) must be at least %s KB"),
                {std::to_string(scriptcontrol::EngineStartLimitKib())});
}

std::string InputDisplayName(const std::string& name) {
    return name == "-" ? std::string(Tr("standard input")) : text::QuoteName(name);
}

}  // namespace quorvel::cli

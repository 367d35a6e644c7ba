// The "ScriptControl" object driven through its dispatch interface, as the script host does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/platform/automation/apartment.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "tables.h"
#include "utf.h"

using namespace quorvel;
using automation::InvokeKind;
using automation::Variant;
namespace hr = automation::hr;
using namespace std::string_literals;
using quorvel::testing::Utf16FromUtf8;
using quorvel::testing::Utf8FromUtf16;
using Strings = std::vector<std::string>;

namespace {

// Pairs a dispatch call's status code with the value it produced; the value stays empty whenever
// the name lookup fails, because Invoke is then never reached.
struct Call {
    automation::HResult result;
    Variant value;
};

// Resolves the member name to a dispatch id and invokes only if that lookup succeeded. An unknown
// name therefore reports the lookup's own failure code, such as DISP_E_UNKNOWNNAME in the failures
// table, and never reaches Invoke.
Call Invoke(scriptcontrol::ScriptControl& control, const char16_t* member, InvokeKind kind,
            std::vector<Variant> arguments = {}) {
    // Read only after GetIdOfName has succeeded, so the starting zero is never used as a real
    // member id.
    automation::DispId id = 0;
    // The value starts out as an empty Variant, which is what a failed lookup hands back and what
    // FailuresTest checks with isEmpty.
    Call call{control.GetIdOfName(member, id), Variant()};
    if (automation::Succeeded(call.result))
        call.result = control.Invoke(id, kind, arguments, call.value);
    return call;
}

// Builds string arguments and expected values for the single-case tests below.
Variant S(const char16_t* s) { return Variant::FromString(s); }

// Builds the long argument of the "Run long ASCII text" row: Repeated("1,", 5000) + "1" is 10001
// characters that split on ',' into 5001 pieces.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// Milliseconds since `start`.
long long MsSince(std::chrono::steady_clock::time_point start) {
    // Measures with steady_clock, so changes to the wall clock cannot lengthen or shorten a
    // measured timeout; the result is cut to whole milliseconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

}  // namespace

// One case: setup, if not empty, runs through ExecuteStatement, then member is invoked with each
// argument passed as a string Variant.
struct EvaluatesCodeAndCallsFunctionsRow {
    std::string row;
    std::string setup;
    std::string member;
    Strings arguments;
    std::string expected;  // the value as text, "<empty>" for none
};

// Each expected text is the result after ChangeToString. "[1, 2]" gives "1,2" through the array's
// string form. "1" and "2" arrive as strings and join to "12" rather than add to 3. The NUL row
// builds its argument with the s literal so the embedded '\0' is kept, giving length 3 and
// charCodeAt(1) of 0.
std::vector<EvaluatesCodeAndCallsFunctionsRow> EvaluatesCodeAndCallsFunctionsRows() {
    // clang-format off
    return {
        {"Eval number", "", "Eval", Strings{"1 + 2"}, "3"},
        {"Eval string", "", "Eval", Strings{"'a' + 'b'"}, "ab"},
        {"Eval boolean", "", "Eval", Strings{"1 < 2"}, "true"},
        {"Eval undefined", "", "Eval", Strings{"undefined"}, "<empty>"},
        {"Eval object by its string", "", "Eval", Strings{"[1, 2]"}, "1,2"},
        {"ExecuteStatement drops value", "", "ExecuteStatement", Strings{"40 + 2"}, "<empty>"},
        {"Run no arguments", "function f() { return arguments.length; }", "Run", Strings{"f"}, "0"},
        {"Run strings stay strings", "function f(a, b) { return a + b; }", "Run", Strings{"f", "1", "2"}, "12"},
        {"Run many arguments", "function f() { return arguments.length; }", "Run", Strings{"f", "a", "b", "c", "d", "e", "f"}, "6"},
        {"Run Chinese text", "function f(s) { return s.length + s; }", "Run", Strings{"f", "中文"}, "2中文"},
        {"Run text with a NUL character", "function f(s) { return s.length + ':' + s.charCodeAt(1); }", "Run", Strings{"f", "a\0b"s}, "3:0"},
        {"Run long ASCII text", "function f(s) { return s.split(',').length; }", "Run", Strings{"f", Repeated("1,", 5000) + "1"}, "5001"},
        {"AddCode defines", "", "AddCode", Strings{"function g() { return 7; }"}, "<empty>"},
    };
    // clang-format on
}

class EvaluatesCodeAndCallsFunctionsTest
    : public ::testing::TestWithParam<EvaluatesCodeAndCallsFunctionsRow> {};

TEST_P(EvaluatesCodeAndCallsFunctionsTest, evaluatesCodeAndCallsFunctions) {
    const std::string& setup = GetParam().setup;
    const std::string& member = GetParam().member;
    const Strings& arguments = GetParam().arguments;
    const std::string& expected = GetParam().expected;

    // A fresh control per row, so functions defined by one row's setup cannot be seen by another.
    scriptcontrol::ScriptControl control;
    if (!setup.empty()) {
        ASSERT_EQ(Invoke(control, u"ExecuteStatement", InvokeKind::Method,
                         {Variant::FromString(Utf16FromUtf8(setup))})
                      .result,
                  hr::S_OK);
    }
    std::vector<Variant> args;
    // Arguments go from UTF-8 to UTF-16, so "中文" reaches the script as two code units, which
    // matches the expected "2中文".
    for (const std::string& a : arguments) args.push_back(Variant::FromString(Utf16FromUtf8(a)));
    const Call call = Invoke(control, Utf16FromUtf8(member).c_str(), InvokeKind::Method, args);
    ASSERT_EQ(call.result, hr::S_OK);
    std::u16string text;
    // The conversion must succeed even for an empty result; "<empty>" is then chosen by isEmpty,
    // not by the converted text.
    ASSERT_EQ(automation::ChangeToString(call.value, text), hr::S_OK);
    ASSERT_EQ(call.value.isEmpty() ? std::string("<empty>") : Utf8FromUtf16(text), expected);
}

INSTANTIATE_TEST_SUITE_P(TestScriptControl, EvaluatesCodeAndCallsFunctionsTest,
                         ::testing::ValuesIn(EvaluatesCodeAndCallsFunctionsRows()),
                         quorvel::testing::RowName());

struct FailuresRow {
    std::string row;
    std::string member;
    // Held as an int and cast back to InvokeKind in the test body.
    int kind;
    Strings arguments;
    automation::HResult expected;
};

// Script errors (bad syntax, a throw, a missing or non-function procedure) come back as
// DISP_E_EXCEPTION. Run with no name fails on its parameter count, and an unknown name fails at
// lookup. Reading a method as a property, or putting a wrong-typed or out-of-range property value,
// fails at Invoke with its own code.
std::vector<FailuresRow> FailuresRows() {
    const int method = int(InvokeKind::Method);

    // clang-format off
    return {
        {"syntax error", "ExecuteStatement", method, Strings{"function ("}, hr::DISP_E_EXCEPTION},
        {"thrown error", "Eval", method, Strings{"throw new Error('x')"}, hr::DISP_E_EXCEPTION},
        {"undefined procedure", "Run", method, Strings{"nowhere"}, hr::DISP_E_EXCEPTION},
        {"procedure not a function", "Run", method, Strings{"Math"}, hr::DISP_E_EXCEPTION},
        {"Run without a name", "Run", method, Strings{}, hr::DISP_E_BADPARAMCOUNT},
        {"unknown member", "Frobnicate", method, Strings{}, hr::DISP_E_UNKNOWNNAME},
        {"method read as property", "Eval", int(InvokeKind::PropertyGet), Strings{}, hr::DISP_E_MEMBERNOTFOUND},
        {"Timeout not a number", "Timeout", int(InvokeKind::PropertyPut), Strings{"soon"}, hr::DISP_E_TYPEMISMATCH},
        {"State out of range", "State", int(InvokeKind::PropertyPut), Strings{"7"}, hr::E_INVALIDARG},
    };
    // clang-format on
}

class FailuresTest : public ::testing::TestWithParam<FailuresRow> {};

TEST_P(FailuresTest, failures) {
    const std::string& member = GetParam().member;
    const int& kind = GetParam().kind;
    const Strings& arguments = GetParam().arguments;
    const automation::HResult& expected = GetParam().expected;

    scriptcontrol::ScriptControl control;
    std::vector<Variant> args;
    for (const std::string& a : arguments) args.push_back(Variant::FromString(Utf16FromUtf8(a)));
    const Call call =
        Invoke(control, Utf16FromUtf8(member).c_str(), static_cast<InvokeKind>(kind), args);
    ASSERT_EQ(call.result, expected);
    // A failure at lookup and a failure at Invoke must both leave the value empty.
    ASSERT_TRUE(call.value.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TestScriptControl, FailuresTest, ::testing::ValuesIn(FailuresRows()),
                         quorvel::testing::RowName());

TEST(TestScriptControl, typeInfoDescribesMembers) {
    scriptcontrol::ScriptControl control;
    const automation::TypeInfo* info = control.GetTypeInfo();
    ASSERT_TRUE(info);
    const auto run = info->FindName(u"run");  // names ignore case
    ASSERT_TRUE(run);
    // Run takes any number of arguments after the procedure name, while Eval has exactly one fixed
    // parameter.
    const auto* runDescription = info->Describe(*run, InvokeKind::Method);
    ASSERT_TRUE(runDescription);
    ASSERT_TRUE(runDescription->variableArguments);
    const auto* evalDescription = info->Describe(*info->FindName(u"Eval"), InvokeKind::Method);
    ASSERT_EQ(evalDescription->parameterCount, 1);
    ASSERT_TRUE(!evalDescription->variableArguments);
    // Timeout must be describable as a property put, not only as a method.
    ASSERT_TRUE(info->Describe(*info->FindName(u"Timeout"), InvokeKind::PropertyPut));
}

TEST(TestScriptControl, propertiesKeepTheirValues) {
    scriptcontrol::ScriptControl control;
    // The defaults are read before any put: Timeout 10000 and AllowUI true.
    ASSERT_EQ(Invoke(control, u"Timeout", InvokeKind::PropertyGet).value,
              Variant::FromInt32(10000));
    ASSERT_EQ(Invoke(control, u"AllowUI", InvokeKind::PropertyGet).value, Variant::FromBool(true));

    ASSERT_EQ(Invoke(control, u"Timeout", InvokeKind::PropertyPut, {Variant::FromInt32(-1)}).result,
              hr::S_OK);
    ASSERT_EQ(Invoke(control, u"Timeout", InvokeKind::PropertyGet).value, Variant::FromInt32(-1));
    ASSERT_EQ(Invoke(control, u"State", InvokeKind::PropertyPut, {Variant::FromInt32(1)}).result,
              hr::S_OK);
    // State is read back with a method call rather than a property get, so that call kind must
    // also return the stored value.
    ASSERT_EQ(Invoke(control, u"State", InvokeKind::Method).value, Variant::FromInt32(1));
    ASSERT_EQ(
        Invoke(control, u"AllowUI", InvokeKind::PropertyPut, {Variant::FromBool(false)}).result,
        hr::S_OK);
    ASSERT_EQ(Invoke(control, u"AllowUI", InvokeKind::PropertyGet).value, Variant::FromBool(false));
    ASSERT_EQ(
        Invoke(control, u"SitehWnd", InvokeKind::PropertyPut, {Variant::FromInt32(42)}).result,
        hr::S_OK);
    ASSERT_EQ(Invoke(control, u"SitehWnd", InvokeKind::PropertyGet).value, Variant::FromInt32(42));
}

TEST(TestScriptControl, languageAcceptsOnlyJScript) {
    scriptcontrol::ScriptControl control;
    // Lowercase "jscript" is accepted and reads back as "JScript"; "vbs" is turned away as a
    // script exception, not as an invalid-argument code.
    ASSERT_EQ(Invoke(control, u"Language", InvokeKind::PropertyPut, {S(u"jscript")}).result,
              hr::S_OK);
    ASSERT_EQ(Invoke(control, u"Language", InvokeKind::PropertyPut, {S(u"vbs")}).result,
              hr::DISP_E_EXCEPTION);
    ASSERT_EQ(Invoke(control, u"Language", InvokeKind::PropertyGet).value, S(u"JScript"));
}

TEST(TestScriptControl, resetDiscardsCode) {
    scriptcontrol::ScriptControl control;
    ASSERT_EQ(Invoke(control, u"ExecuteStatement", InvokeKind::Method, {S(u"var kept = 5")}).result,
              hr::S_OK);
    // Eval hands numbers back as doubles, so the stored 5 must equal FromDouble(5).
    ASSERT_EQ(Invoke(control, u"Eval", InvokeKind::Method, {S(u"kept")}).value,
              Variant::FromDouble(5));
    ASSERT_EQ(Invoke(control, u"Reset", InvokeKind::Method).result, hr::S_OK);
    // After Reset the variable no longer exists, so evaluating it throws inside the script and
    // comes back as DISP_E_EXCEPTION.
    ASSERT_EQ(Invoke(control, u"Eval", InvokeKind::Method, {S(u"kept")}).result,
              hr::DISP_E_EXCEPTION);
}

TEST(TestScriptControl, timeoutInterruptsEndlessLoop) {
    scriptcontrol::ScriptControl control;
    constexpr int kTimeoutMs = 200;
    ASSERT_EQ(Invoke(control, u"Timeout", InvokeKind::PropertyPut, {Variant::FromInt32(kTimeoutMs)})
                  .result,
              hr::S_OK);
    ASSERT_EQ(Invoke(control, u"ExecuteStatement", InvokeKind::Method,
                     {S(u"function spin() { for (;;) {} }")})
                  .result,
              hr::S_OK);

    auto start = std::chrono::steady_clock::now();
    // A runaway call ends with WIN32_TIMEOUT, which is distinct from the exception code a thrown
    // error gives.
    ASSERT_EQ(Invoke(control, u"Run", InvokeKind::Method, {S(u"spin")}).result, hr::WIN32_TIMEOUT);
    const long long elapsed = MsSince(start);
    std::printf("endless loop interrupted after %lld ms (Timeout %d ms)\n", elapsed, kTimeoutMs);
    // The lower bound is 200 * 9 / 10 = 180 ms. There is no upper bound, so an interruption that
    // comes late does not fail the test.
    ASSERT_TRUE(elapsed >= kTimeoutMs * 9 / 10) << "interrupted before its time";

    // The engine stays usable after an interruption, and every later runaway call is
    // interrupted too, however calls and interruptions alternate.
    for (int round = 0; round < 6; ++round) {
        // Each round first shows that an ordinary Eval still answers, then restarts the clock and
        // checks that the next spin is also cut off no sooner than 180 ms.
        ASSERT_EQ(Invoke(control, u"Eval", InvokeKind::Method, {S(u"6 * 7")}).value,
                  Variant::FromDouble(42));
        start = std::chrono::steady_clock::now();
        ASSERT_EQ(Invoke(control, u"Eval", InvokeKind::Method, {S(u"spin()")}).result,
                  hr::WIN32_TIMEOUT);
        ASSERT_TRUE(MsSince(start) >= kTimeoutMs * 9 / 10);
    }
}

struct GarbageCollectedAfterEveryCallRow {
    std::string row;
    std::string procedure;
    automation::HResult expected;
};

// One row for each way a call can end, since the collection at the end of a call must happen on
// every path.
std::vector<GarbageCollectedAfterEveryCallRow> GarbageCollectedAfterEveryCallRows() {
    // clang-format off
    return {
        {"call that returns", "leaveGarbage", hr::S_OK},
        {"call that throws", "leaveGarbageAndThrow", hr::DISP_E_EXCEPTION},
        {"call that runs out of time", "leaveGarbageAndSpin", hr::WIN32_TIMEOUT},
    };
    // clang-format on
}

class GarbageCollectedAfterEveryCallTest
    : public ::testing::TestWithParam<GarbageCollectedAfterEveryCallRow> {};

TEST_P(GarbageCollectedAfterEveryCallTest, garbageCollectedAfterEveryCall) {
    const std::string& procedure = GetParam().procedure;
    const automation::HResult& expected = GetParam().expected;

    // A call leaves objects that only weak references reach. Far too few to make the engine
    // collect on its own, they are gone by the next call only if the call's end collected
    // them. A few may be kept by a stale word on the stack, which the engine reads as a
    // reference; all of them stay without a collection.
    constexpr int kObjects = 1000;
    // Timeout is set to 300 ms so the spinning procedure ends quickly, and its call still returns
    // before survivors is counted.
    scriptcontrol::ScriptControl control;
    ASSERT_EQ(
        Invoke(control, u"Timeout", InvokeKind::PropertyPut, {Variant::FromInt32(300)}).result,
        hr::S_OK);
    ASSERT_EQ(
        Invoke(control, u"ExecuteStatement", InvokeKind::Method,
               {S(u"var refs = [];"
                  "function leaveGarbage(n) {"
                  "  for (var i = 0; i < n; i++) refs.push(new WeakRef({ value: i }));"
                  "  return refs.length; }"
                  "function leaveGarbageAndThrow(n) { leaveGarbage(n); throw new Error('x'); }"
                  "function leaveGarbageAndSpin(n) { leaveGarbage(n); for (;;) {} }"
                  "function survivors() {"
                  "  return refs.filter(function (r) { return r.deref() !== undefined; })"
                  "      .length; }")})
            .result,
        hr::S_OK);

    // Run passes the count as an Int32 Variant after the procedure name, so the script receives n
    // = 1000.
    const Call call = Invoke(control, u"Run", InvokeKind::Method,
                             {S(Utf16FromUtf8(procedure).c_str()), Variant::FromInt32(kObjects)});
    ASSERT_EQ(call.result, expected);
    const Call survivors = Invoke(control, u"Run", InvokeKind::Method, {S(u"survivors")});
    ASSERT_EQ(survivors.result, hr::S_OK);
    // Fewer than 1000 / 100 = 10 survivors passes, which leaves room for the few objects kept by
    // stale stack words.
    ASSERT_TRUE(survivors.value.number() < kObjects / 100)
        << survivors.value.number() << " of " << kObjects << " objects outlived the call";
}

INSTANTIATE_TEST_SUITE_P(TestScriptControl, GarbageCollectedAfterEveryCallTest,
                         ::testing::ValuesIn(GarbageCollectedAfterEveryCallRows()),
                         quorvel::testing::RowName());

TEST(TestScriptControl, userDataIsNeverCode) {
    scriptcontrol::ScriptControl control;
    ASSERT_EQ(Invoke(control, u"ExecuteStatement", InvokeKind::Method,
                     {S(u"var hit = 0; function echo(s) { return s; }")})
                  .result,
              hr::S_OK);
    // Shaped to close a quoted string and set hit if it were ever pasted into source text; passed
    // as a value, it must come back unchanged while hit stays 0.
    const char16_t* hostile = u"\"); hit = 1; (\"";
    const Call call = Invoke(control, u"Run", InvokeKind::Method, {S(u"echo"), S(hostile)});
    ASSERT_EQ(call.value, S(hostile));
    ASSERT_EQ(Invoke(control, u"Eval", InvokeKind::Method, {S(u"hit")}).value,
              Variant::FromDouble(0));
}

TEST(TestScriptControl, createdThroughTheRegistry) {
    // Creating the object by its name through the standard registry, between CoInitialize and
    // CoUninitialize, must yield an object that answers a dispatch query.
    const automation::ObjectRegistry registry = scriptcontrol::StandardRegistry();
    automation::ObjectRef object;
    automation::CoInitialize();
    ASSERT_EQ(registry.CreateObject("ScriptControl", object), hr::S_OK);
    ASSERT_TRUE(automation::QueryDispatch(object));
    automation::CoUninitialize();
}

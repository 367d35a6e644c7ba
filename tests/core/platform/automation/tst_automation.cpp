// The automation layer: variants and their conversions, the Number-to-String rule, type
// information, object creation by ProgID and the per-thread COM and OLE counters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/automation/apartment.h"
#include "core/platform/automation/hresult.h"
#include "core/platform/automation/object.h"
#include "core/platform/automation/registry.h"
#include "core/platform/automation/variant.h"
#include "tables.h"
#include "utf.h"

using namespace quorvel::automation;
using namespace std::string_literals;
using quorvel::testing::Utf16FromUtf8;
using Strings = std::vector<std::string>;

// What the calling thread has initialised before an object is created.
enum class Initialised { Nothing, Com, Ole, ComThenUninitialised };

namespace {

// HRESULTs compared as hexadecimal text, which is how they are known.
std::string Hex(HResult result) {
    // The buffer holds "0x", eight hexadecimal digits and the terminating NUL, 11 bytes in all.
    // The cast to std::uint32_t prints every result as exactly eight digits, including results
    // with the top bit set.
    char hex[11];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<std::uint32_t>(result));
    return hex;
}

// Wraps Variant::FromString so that the table rows below stay short. The rows pass UTF-16
// literals, including non-ASCII text.
Variant StringValue(const char16_t* text) { return Variant::FromString(text); }

// kNaN and kInfinity give the rows a NaN and both infinities, for NumberToString and for the
// string and number conversions of a Variant.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Brings the calling thread back to no COM or OLE initialisation and no observer.
void ResetApartment() {
    // Clears the observer with an empty callback first, so the unwinding calls below are not
    // recorded. OLE is unwound before COM because the apartment rows show that each
    // OleUninitialize also gives back the COM count its OleInitialize took. After the OLE loop,
    // the COM loop only removes counts taken directly.
    SetApartmentObserver({});
    while (OleInitializationCount() > 0) OleUninitialize();
    while (ComInitializationCount() > 0) CoUninitialize();
}

// An Unknown with nothing added. The registry factories make these, and the tests compare only the
// pointers.
class Plain : public Unknown {};

}  // namespace

// Every test starts and ends with the calling thread uninitialised and unobserved.
class AutomationTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown means a test that stops early at a failing ASSERT still
    // leaves this thread uninitialised for the next test.
    void SetUp() override { ResetApartment(); }
    void TearDown() override { ResetApartment(); }
};

// Joins the per-thread reset of AutomationTest to GetParam, so each table below gets both from a
// single base.
template <class Row>
class AutomationTableTest : public AutomationTest, public ::testing::WithParamInterface<Row> {};

struct NumberToStringRow {
    std::string row;
    double value;
    std::string text;
};

// The rows pin the rule. Both zeros give "0". Integers are written out up to 1e20, while 1e21
// switches to exponent form with "e+". Values down to one millionth are written out, so 1.5e-6
// gives "0.0000015", while 1e-7 gives "1e-7" with no plus. The shortest digits that read back to
// the same double are used, so 0.1 + 0.2 gives "0.30000000000000004".
std::vector<NumberToStringRow> NumberToStringRows() {
    // clang-format off
    return {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"NaN", kNaN, "NaN"},
        {"infinity", kInfinity, "Infinity"},
        {"negative infinity", -kInfinity, "-Infinity"},
        {"integer", 3.0, "3"},
        {"quarter", 0.25, "0.25"},
        {"two and a half", 2.5, "2.5"},
        {"negative", -1.5, "-1.5"},
        {"three decimals", 1.291, "1.291"},
        {"shortest digits of a sixteen-digit value", 0.5163977794943222, "0.5163977794943222"},
        {"seventeen digits", 0.34640323431511455, "0.34640323431511455"},
        {"sum that is not a tenth", 0.1 + 0.2, "0.30000000000000004"},
        {"one third", 1.0 / 3, "0.3333333333333333"},
        {"2 to the 53", 9007199254740992.0, "9007199254740992"},
        {"21 digits written out", 1.2345678901234568e20, "123456789012345680000"},
        {"largest plain integer", 1e20, "100000000000000000000"},
        {"1e21 in exponent form", 1e21, "1e+21"},
        {"exponent form with digits", 1.5e300, "1.5e+300"},
        {"largest double", 1.7976931348623157e308, "1.7976931348623157e+308"},
        {"one millionth written out", 0.000001, "0.000001"},
        {"digits after a millionth", 1.5e-6, "0.0000015"},
        {"1e-7 in exponent form", 1e-7, "1e-7"},
        {"small value with digits", 1.5e-7, "1.5e-7"},
        {"just below a millionth", 9.999999999177334e-7, "9.999999999177334e-7"},
        {"negative small value", -1e-7, "-1e-7"},
        {"smallest denormal", 5e-324, "5e-324"},
    };
    // clang-format on
}

class NumberToStringTest : public AutomationTableTest<NumberToStringRow> {};

TEST_P(NumberToStringTest, numberToString) {
    const double& value = GetParam().value;
    const std::string& text = GetParam().text;

    ASSERT_EQ(NumberToString(value), text);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, NumberToStringTest,
                         ::testing::ValuesIn(NumberToStringRows()), quorvel::testing::RowName());

struct ChangeToStringRow {
    std::string row;
    Variant value;
    std::u16string text;
};

// The empty Variant becomes an empty string. Doubles follow the NumberToString rule (3.0 gives
// "3", 1e21 gives "1e+21"), and booleans give lower-case "true" and "false". The smallest int32
// checks that the sign of -2147483648 is not lost.
std::vector<ChangeToStringRow> ChangeToStringRows() {
    // clang-format off
    return {
        {"empty", Variant(), u""},
        {"string", StringValue(u"中文 3|4"), u"中文 3|4"},
        {"empty string", StringValue(u""), u""},
        {"integer", Variant::FromInt32(-42), u"-42"},
        {"smallest integer", Variant::FromInt32(std::numeric_limits<std::int32_t>::min()), u"-2147483648"},
        {"double", Variant::FromDouble(0.25), u"0.25"},
        {"whole double", Variant::FromDouble(3.0), u"3"},
        {"large double", Variant::FromDouble(1e21), u"1e+21"},
        {"NaN", Variant::FromDouble(kNaN), u"NaN"},
        {"true", Variant::FromBool(true), u"true"},
        {"false", Variant::FromBool(false), u"false"},
    };
    // clang-format on
}

class ChangeToStringTest : public AutomationTableTest<ChangeToStringRow> {};

TEST_P(ChangeToStringTest, changeToString) {
    const Variant& value = GetParam().value;
    const std::u16string& text = GetParam().text;

    // Starting from a non-empty value proves that the rows expecting an empty result, such as the
    // empty Variant, really wrote to the target.
    std::u16string out = u"unchanged";
    // Both sides go through Hex, so a mismatch is reported as two hexadecimal codes.
    ASSERT_EQ(Hex(ChangeToString(value, out)), Hex(hr::S_OK));
    ASSERT_EQ(out, text);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, ChangeToStringTest,
                         ::testing::ValuesIn(ChangeToStringRows()), quorvel::testing::RowName());

// On a type mismatch the target keeps its value.
struct ChangeToNumberRow {
    std::string row;
    Variant value;
    // Holds the expected code: S_OK, or DISP_E_TYPEMISMATCH for text that is not a number.
    HResult result;
    // The expected target afterwards. On a mismatch this is the value the target held before the
    // call.
    double number;
};

std::vector<ChangeToNumberRow> ChangeToNumberRows() {
    // Equals the value the test puts in the target before the call. A mismatch row therefore
    // expects 12345 back, which shows the target was left untouched.
    const double kept = 12345;

    // clang-format off
    return {
        {"empty", Variant(), hr::S_OK, 0.0},
        {"integer", Variant::FromInt32(-7), hr::S_OK, -7.0},
        {"double", Variant::FromDouble(2.5), hr::S_OK, 2.5},
        {"true", Variant::FromBool(true), hr::S_OK, -1.0},
        {"false", Variant::FromBool(false), hr::S_OK, 0.0},
        {"whole number", StringValue(u"42"), hr::S_OK, 42.0},
        {"decimal with spaces around", StringValue(u"  2.5 "), hr::S_OK, 2.5},
        {"minus sign", StringValue(u"-3"), hr::S_OK, -3.0},
        {"plus sign", StringValue(u"+4"), hr::S_OK, 4.0},
        {"exponent", StringValue(u"1e3"), hr::S_OK, 1000.0},
        {"leading point", StringValue(u"-.5"), hr::S_OK, -0.5},
        {"empty string", StringValue(u""), hr::DISP_E_TYPEMISMATCH, kept},
        {"only spaces", StringValue(u"   "), hr::DISP_E_TYPEMISMATCH, kept},
        {"letters", StringValue(u"abc"), hr::DISP_E_TYPEMISMATCH, kept},
        {"number then letters", StringValue(u"12abc"), hr::DISP_E_TYPEMISMATCH, kept},
        {"two numbers", StringValue(u"1 2"), hr::DISP_E_TYPEMISMATCH, kept},
        {"comma list", StringValue(u"3,4"), hr::DISP_E_TYPEMISMATCH, kept},
        {"hexadecimal", StringValue(u"0x10"), hr::DISP_E_TYPEMISMATCH, kept},
        {"full-width digits", StringValue(u"１２"), hr::DISP_E_TYPEMISMATCH, kept},
        {"two signs", StringValue(u"+-5"), hr::DISP_E_TYPEMISMATCH, kept},
        {"sign alone", StringValue(u"-"), hr::DISP_E_TYPEMISMATCH, kept},
        {"word Infinity", StringValue(u"Infinity"), hr::DISP_E_TYPEMISMATCH, kept},
        {"word inf with a sign", StringValue(u"-inf"), hr::DISP_E_TYPEMISMATCH, kept},
        {"word NaN", StringValue(u"NaN"), hr::DISP_E_TYPEMISMATCH, kept},
        {"out of the double range", StringValue(u"1e999"), hr::DISP_E_TYPEMISMATCH, kept},
    };
    // clang-format on
}

class ChangeToNumberTest : public AutomationTableTest<ChangeToNumberRow> {};

TEST_P(ChangeToNumberTest, changeToNumber) {
    const Variant& value = GetParam().value;
    const HResult& result = GetParam().result;
    const double& number = GetParam().number;

    // Must match kept in ChangeToNumberRows, or every mismatch row fails.
    double out = 12345;
    ASSERT_EQ(Hex(ChangeToNumber(value, out)), Hex(result));
    ASSERT_EQ(out, number);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, ChangeToNumberTest,
                         ::testing::ValuesIn(ChangeToNumberRows()), quorvel::testing::RowName());

struct ChangeToBoolRow {
    std::string row;
    Variant value;
    HResult result;
    bool boolean;
};

// Any nonzero number gives true, and -0.0 gives false. The strings "true" and "false" match in any
// case once surrounding spaces are trimmed. A numeric string such as "-2.5" converts by its value.
// Any other text is a mismatch.
std::vector<ChangeToBoolRow> ChangeToBoolRows() {
    // clang-format off
    return {
        // The target starts as true, so a mismatch row expects true: the value kept.
        {"empty", Variant(), hr::S_OK, false},
        {"integer 0", Variant::FromInt32(0), hr::S_OK, false},
        {"integer -1", Variant::FromInt32(-1), hr::S_OK, true},
        {"double 0", Variant::FromDouble(0.0), hr::S_OK, false},
        {"double -0", Variant::FromDouble(-0.0), hr::S_OK, false},
        {"double 0.5", Variant::FromDouble(0.5), hr::S_OK, true},
        {"boolean false", Variant::FromBool(false), hr::S_OK, false},
        {"string true", StringValue(u"true"), hr::S_OK, true},
        {"string FALSE", StringValue(u"FALSE"), hr::S_OK, false},
        {"string False with spaces", StringValue(u" False "), hr::S_OK, false},
        {"string 0", StringValue(u"0"), hr::S_OK, false},
        {"string -2.5", StringValue(u"-2.5"), hr::S_OK, true},
        {"string yes", StringValue(u"yes"), hr::DISP_E_TYPEMISMATCH, true},
        {"empty string", StringValue(u""), hr::DISP_E_TYPEMISMATCH, true},
        {"string t", StringValue(u"t"), hr::DISP_E_TYPEMISMATCH, true},
        {"Chinese text", StringValue(u"真"), hr::DISP_E_TYPEMISMATCH, true},
        {"word NaN", StringValue(u"NaN"), hr::DISP_E_TYPEMISMATCH, true},
    };
    // clang-format on
}

class ChangeToBoolTest : public AutomationTableTest<ChangeToBoolRow> {};

TEST_P(ChangeToBoolTest, changeToBool) {
    const Variant& value = GetParam().value;
    const HResult& result = GetParam().result;
    const bool& boolean = GetParam().boolean;

    // The target starts as true, so only rows expecting false show that a write happened. Mismatch
    // rows expect true because the value is kept.
    bool out = true;
    ASSERT_EQ(Hex(ChangeToBool(value, out)), Hex(result));
    ASSERT_EQ(out, boolean);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, ChangeToBoolTest, ::testing::ValuesIn(ChangeToBoolRows()),
                         quorvel::testing::RowName());

namespace {

// Each entry gives a name, an id, an invoke kind, a parameter count and whether the member takes
// variable arguments. Language appears twice under id 1, once to read and once to write. Timeout
// can only be read, and Größe gives FindName a name with non-ASCII letters.
TypeInfo MakeTypeInfo() {
    return TypeInfo({
        {u"Language", 1, InvokeKind::PropertyGet, 0, false},
        {u"Language", 1, InvokeKind::PropertyPut, 1, false},
        {u"Timeout", 2, InvokeKind::PropertyGet, 0, false},
        {u"ExecuteStatement", 3, InvokeKind::Method, 1, false},
        {u"Run", 4, InvokeKind::Method, 1, true},
        {u"Größe", 5, InvokeKind::PropertyGet, 0, false},
    });
}

}  // namespace

struct TypeInfoFindNameRow {
    std::string row;
    std::u16string name;
    // FindName returns nothing for an unknown name. The test maps that to 0 with value_or, which
    // works only because every id in MakeTypeInfo is nonzero.
    int id;  // 0: not found
};

// ASCII letters match whatever their case ("rUN" finds 4), but only whole names match, so
// "Languag" and "Runs" find nothing. Non-ASCII letters must match exactly. "größe" finds 5 because
// only G differs from "Größe", and that is ASCII. "GRÖßE" fails on Ö against ö.
std::vector<TypeInfoFindNameRow> TypeInfoFindNameRows() {
    // clang-format off
    return {
        {"same spelling", u"ExecuteStatement", 3},
        {"small letters", u"executestatement", 3},
        {"capital letters", u"LANGUAGE", 1},
        {"mixed case", u"rUN", 4},
        {"prefix of a name", u"Languag", 0},
        {"name with more letters", u"Runs", 0},
        {"empty name", u"", 0},
        {"unknown name", u"Eval", 0},
        {"non-ASCII letters exact", u"größe", 5},
        {"non-ASCII letters are not folded", u"GRÖßE", 0},
    };
    // clang-format on
}

class TypeInfoFindNameTest : public AutomationTableTest<TypeInfoFindNameRow> {};

TEST_P(TypeInfoFindNameTest, typeInfoFindName) {
    const std::u16string& name = GetParam().name;
    const int& id = GetParam().id;

    const TypeInfo info = MakeTypeInfo();
    const auto found = info.FindName(name);
    ASSERT_EQ(found.value_or(0), id);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, TypeInfoFindNameTest,
                         ::testing::ValuesIn(TypeInfoFindNameRows()), quorvel::testing::RowName());

struct TypeInfoDescribeRow {
    std::string row;
    int id;
    InvokeKind kind;
    // Describe returns null when no member fits the id and kind. The test turns null into -1, so
    // one comparison checks both the found and the not-found rows.
    int parameterCount;  // -1: no description
    bool variableArguments;
};

// A Method call on id 2 finds Timeout's property read, so a method call can reach a property get.
// The reverse fails: a property read of the method with id 3 finds nothing. Writing the read-only
// Timeout also fails, as does the unknown id 9.
std::vector<TypeInfoDescribeRow> TypeInfoDescribeRows() {
    // clang-format off
    return {
        {"property read", 1, InvokeKind::PropertyGet, 0, false},
        {"property write", 1, InvokeKind::PropertyPut, 1, false},
        {"method", 3, InvokeKind::Method, 1, false},
        {"method with variable arguments", 4, InvokeKind::Method, 1, true},
        {"method call reaching a property read", 2, InvokeKind::Method, 0, false},
        {"property read of a method", 3, InvokeKind::PropertyGet, -1, false},
        {"property write of a read-only property", 2, InvokeKind::PropertyPut, -1, false},
        {"unknown id", 9, InvokeKind::Method, -1, false},
    };
    // clang-format on
}

class TypeInfoDescribeTest : public AutomationTableTest<TypeInfoDescribeRow> {};

TEST_P(TypeInfoDescribeTest, typeInfoDescribe) {
    const int& id = GetParam().id;
    const InvokeKind& kind = GetParam().kind;
    const int& parameterCount = GetParam().parameterCount;
    const bool& variableArguments = GetParam().variableArguments;

    const TypeInfo info = MakeTypeInfo();
    const MemberDescription* member = info.Describe(id, kind);
    ASSERT_EQ(member ? member->parameterCount : -1, parameterCount);
    if (member) {
        ASSERT_EQ(member->id, id);
        ASSERT_EQ(member->variableArguments, variableArguments);
    }
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, TypeInfoDescribeTest,
                         ::testing::ValuesIn(TypeInfoDescribeRows()), quorvel::testing::RowName());

struct CreateObjectRow {
    std::string row;
    Initialised initialised;
    std::string progId;
    HResult result;
};

// Without COM initialised, creation fails with CO_E_NOTINITIALIZED even for an unknown ProgID, so
// that check comes before the ProgID lookup. The same holds after a paired initialise and
// uninitialise. OleInitialize is enough to allow creation. An empty ProgID is simply not
// registered. A factory that returns a null ObjectRef gives E_FAIL.
std::vector<CreateObjectRow> CreateObjectRows() {
    // clang-format off
    return {
        {"COM not initialised", Initialised::Nothing, "ScriptControl", hr::CO_E_NOTINITIALIZED},
        {"COM not initialised, unknown ProgID", Initialised::Nothing, "Missing.Object", hr::CO_E_NOTINITIALIZED},
        {"COM uninitialised again", Initialised::ComThenUninitialised, "ScriptControl", hr::CO_E_NOTINITIALIZED},
        {"registered ProgID", Initialised::Com, "ScriptControl", hr::S_OK},
        {"registered ProgID under OLE", Initialised::Ole, "ScriptControl", hr::S_OK},
        {"unknown ProgID", Initialised::Com, "Missing.Object", hr::REGDB_E_CLASSNOTREG},
        {"empty ProgID", Initialised::Com, "", hr::REGDB_E_CLASSNOTREG},
        {"factory that makes nothing", Initialised::Com, "Broken", hr::E_FAIL},
    };
    // clang-format on
}

class CreateObjectTest : public AutomationTableTest<CreateObjectRow> {};

TEST_P(CreateObjectTest, createObject) {
    const Initialised& initialised = GetParam().initialised;
    const std::string& progId = GetParam().progId;
    const HResult& result = GetParam().result;

    ObjectRegistry registry;
    int made = 0;
    // The factory counts its calls, so the test can check that one successful creation called it
    // exactly once.
    registry.Register("ScriptControl", [&made] {
        ++made;
        return std::make_shared<Plain>();
    });
    // Returns an empty ObjectRef, which CreateObject must report as a failure and not as an
    // object.
    registry.Register("Broken", [] { return ObjectRef(); });
    // Prepares the calling thread. ComThenUninitialised pairs its two calls, so the count drops
    // back to zero.
    switch (initialised) {
        case Initialised::Nothing: break;
        case Initialised::Com: CoInitialize(); break;
        case Initialised::Ole: OleInitialize(); break;
        case Initialised::ComThenUninitialised:
            CoInitialize();
            CoUninitialize();
            break;
    }

    // The target starts non-null, so the next check can see that a failing creation clears it.
    ObjectRef object = std::make_shared<Plain>();  // a failed creation must clear it
    ASSERT_EQ(Hex(registry.CreateObject(progId, object)), Hex(result));
    // The target must be non-null exactly when the expected result is a success.
    ASSERT_EQ(object != nullptr, Succeeded(result));
    if (Succeeded(result)) {
        ASSERT_EQ(made, 1);
        ObjectRef second;
        // A second creation into a fresh target must succeed and yield a different pointer, which
        // shows that the factory is called each time and that nothing is cached.
        ASSERT_EQ(Hex(registry.CreateObject(progId, second)), Hex(hr::S_OK));
        ASSERT_TRUE(second != object);  // every creation makes a new object
    }
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, CreateObjectTest, ::testing::ValuesIn(CreateObjectRows()),
                         quorvel::testing::RowName());

// Call sequences on a fresh thread state: the result of each initialise ("-" for an
// uninitialise), the counts afterwards, and the observer seeing exactly the calls made.
struct ApartmentRow {
    std::string row;
    // The names "Co", "Ole", "CoUn" and "OleUn" for the calls to make in order. The observer
    // reports events under the same names.
    Strings calls;
    Strings results;
    int com;
    int ole;
};

// The first CoInitialize on a thread gives S_OK and each later one gives S_FALSE, and every call
// adds to the count. Uninitialising at zero leaves the count at zero, and the next CoInitialize is
// first again. OleInitialize raises both counts, and OleUninitialize lowers both, so Ole, Co,
// OleUn leaves COM at one. OleUninitialize without OLE leaves COM alone.
std::vector<ApartmentRow> ApartmentRows() {
    // clang-format off
    return {
        {"first CoInitialize", Strings{"Co"}, Strings{"S_OK"}, 1, 0},
        {"second CoInitialize", Strings{"Co", "Co"}, Strings{"S_OK", "S_FALSE"}, 2, 0},
        {"each initialise paired", Strings{"Co", "Co", "CoUn", "CoUn"}, Strings{"S_OK", "S_FALSE", "-", "-"}, 0, 0},
        {"first again after the last uninitialise", Strings{"Co", "CoUn", "Co"}, Strings{"S_OK", "-", "S_OK"}, 1, 0},
        {"uninitialise without initialise", Strings{"CoUn", "Co"}, Strings{"-", "S_OK"}, 1, 0},
        {"OLE initialise counts as a COM initialise", Strings{"Ole"}, Strings{"S_OK"}, 1, 1},
        {"COM after OLE is already initialised", Strings{"Ole", "Co"}, Strings{"S_OK", "S_FALSE"}, 2, 1},
        {"start-up and shutdown", Strings{"Ole", "Co", "CoUn", "OleUn"}, Strings{"S_OK", "S_FALSE", "-", "-"}, 0, 0},
        {"OLE uninitialise gives back its COM count", Strings{"Ole", "Co", "OleUn"}, Strings{"S_OK", "S_FALSE", "-"}, 1, 0},
        {"OLE uninitialise without OLE leaves COM alone", Strings{"Co", "OleUn"}, Strings{"S_OK", "-"}, 1, 0},
    };
    // clang-format on
}

class ApartmentTest : public AutomationTableTest<ApartmentRow> {};

TEST_P(ApartmentTest, apartment) {
    const Strings& calls = GetParam().calls;
    const Strings& results = GetParam().results;
    const int& com = GetParam().com;
    const int& ole = GetParam().ole;

    Strings observed;
    // Records each event under the name the call list uses, so comparing observed with calls shows
    // exactly one event per call, in call order.
    SetApartmentObserver([&observed](ApartmentEvent event) {
        switch (event) {
            case ApartmentEvent::CoInitialize: observed.push_back("Co"); break;
            case ApartmentEvent::CoUninitialize: observed.push_back("CoUn"); break;
            case ApartmentEvent::OleInitialize: observed.push_back("Ole"); break;
            case ApartmentEvent::OleUninitialize: observed.push_back("OleUn"); break;
        }
    });
    // S_OK and S_FALSE get their names. Any other result appears in hexadecimal, so an unexpected
    // code is visible in the failure.
    const auto name = [](HResult result) {
        return result == hr::S_OK      ? std::string("S_OK")
               : result == hr::S_FALSE ? std::string("S_FALSE")
                                       : Hex(result);
    };
    Strings actual;
    // Each call name is matched against all four. A name matching none adds nothing, and actual
    // then comes out shorter than results.
    for (const std::string& call : calls) {
        if (call == "Co") actual.push_back(name(CoInitialize()));
        if (call == "Ole") actual.push_back(name(OleInitialize()));
        if (call == "CoUn") {
            CoUninitialize();
            actual.push_back("-");
        }
        if (call == "OleUn") {
            OleUninitialize();
            actual.push_back("-");
        }
    }
    ASSERT_EQ(actual, results);
    ASSERT_EQ(observed, calls);
    ASSERT_EQ(ComInitializationCount(), com);
    ASSERT_EQ(OleInitializationCount(), ole);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, ApartmentTest, ::testing::ValuesIn(ApartmentRows()),
                         quorvel::testing::RowName());

// Initialisation and the observer belong to the calling thread.
TEST_F(AutomationTest, apartmentIsPerThread) {
    Strings observed;
    // The observer is set on this thread only. The other thread's calls must not reach it, which
    // the check on observed below relies on.
    SetApartmentObserver([&observed](ApartmentEvent) { observed.push_back("event"); });
    // This thread's initialise is the single event the observer should ever see.
    ASSERT_EQ(Hex(CoInitialize()), Hex(hr::S_OK));
    ObjectRegistry registry;
    registry.Register("ScriptControl", [] { return std::make_shared<Plain>(); });

    // Each starting value differs from the value the checks expect, so passing checks show that
    // the other thread wrote all three.
    int otherCount = -1;
    HResult otherCreate = hr::S_OK, otherInitialise = hr::E_FAIL;
    // Although this thread has COM initialised, the other thread sees a count of zero and creation
    // fails there. Its own CoInitialize is the first on that thread and returns S_OK. It then
    // uninitialises to leave nothing behind.
    std::thread other([&] {
        otherCount = ComInitializationCount();
        ObjectRef object;
        otherCreate = registry.CreateObject("ScriptControl", object);
        otherInitialise = CoInitialize();
        CoUninitialize();
    });
    // Joining before the checks makes the other thread's writes to the captured variables visible
    // here.
    other.join();

    ASSERT_EQ(otherCount, 0);
    ASSERT_EQ(Hex(otherCreate), Hex(hr::CO_E_NOTINITIALIZED));
    ASSERT_EQ(Hex(otherInitialise), Hex(hr::S_OK));
    // One event means the other thread's initialise and uninitialise were not observed. The count
    // of 1 shows that this thread's own state was not changed by them.
    ASSERT_EQ(observed.size(), 1);
    ASSERT_EQ(ComInitializationCount(), 1);
}

struct StringsHaveOneFormRow {
    std::string row;
    std::string text;
    bool compact;
};

// The rows put non-ASCII text and a NUL within the first eight bytes and also after them. Text
// longer than eight bytes is included too. The "s" suffix keeps the leading NUL inside the
// std::string.
std::vector<StringsHaveOneFormRow> StringsHaveOneFormRows() {
    // clang-format off
    return {
        {"empty", "", true},
        {"digits and commas", "3,4,5", true},
        {"longer than a word", "1234567890.25,1234567890.5", true},
        {"Chinese", "中文", false},
        {"non-ASCII after eight ASCII", "12345678é", false},
        {"Latin-1 letter", "é", false},
        {"NUL character", "\0" "12345678"s, false},
    };
    // clang-format on
}

// A string is held compact exactly when it is ASCII without NUL, whichever way it was made,
// so strings compare by their text and every form reads back unchanged.
class StringsHaveOneFormTest : public AutomationTableTest<StringsHaveOneFormRow> {};

TEST_P(StringsHaveOneFormTest, stringsHaveOneForm) {
    const std::string& text = GetParam().text;
    const bool& compact = GetParam().compact;

    // Builds the same text in UTF-16 to serve as the reference for every form compared below.
    const std::u16string utf16 = Utf16FromUtf8(text);
    const String fromUtf16 = String::FromUtf16(utf16);
    // A string built from UTF-16 is compact exactly when the row says so, and it must read back
    // unchanged either way.
    ASSERT_EQ(fromUtf16.isCompact(), compact);
    ASSERT_EQ(fromUtf16.ToUtf16(), utf16);
    const std::string& bytes = text;  // UTF-8: the same bytes as ASCII where the text is ASCII
    // IsAscii treats NUL as not ASCII, so it agrees with the compact flag for every row.
    ASSERT_EQ(String::IsAscii(bytes), compact);
    if (compact) {
        const String fromAscii = String::FromAscii(bytes);
        // Strings built from ASCII bytes and from UTF-16 must compare equal. This holds because
        // both paths arrive at the same compact form.
        ASSERT_TRUE(fromAscii == fromUtf16);
        ASSERT_EQ(fromAscii.compact(), bytes);
    }
    std::u16string out;
    // Passing the string through a Variant and ChangeToString must return the original UTF-16 for
    // both the compact and the wide form.
    ASSERT_EQ(ChangeToString(Variant::FromString(fromUtf16), out), hr::S_OK);
    ASSERT_EQ(out, utf16);
}

INSTANTIATE_TEST_SUITE_P(AutomationTest, StringsHaveOneFormTest,
                         ::testing::ValuesIn(StringsHaveOneFormRows()),
                         quorvel::testing::RowName());

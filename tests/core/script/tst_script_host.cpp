// The script host over the real engine, over no engine, and over a fake engine that fails
// in each of the ways the host must tell apart.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/platform/automation/apartment.h"
#include "core/platform/codepage/codepage.h"
#include "core/platform/scriptcontrol/script_control.h"
#include "core/script/script_host.h"
#include "fake_engine.h"
#include "tables.h"
#include "utf.h"

using namespace quorvel;
using automation::InvokeKind;
using automation::Variant;
using quorvel::testing::FakeEngine;
using script::ScriptHost;
namespace hr = automation::hr;
using quorvel::testing::Utf8FromUtf16;
using Strings = std::vector<std::string>;

namespace {

// Converts the GBK text that LastError holds into UTF-8, so that it can be compared with the UTF-8
// literals written in this file.
std::string Utf8(const text::Text& gbk) { return codepage::Utf8FromGbk(gbk); }

// Returns a registry with nothing in it, built once on the first call and shared after that. A
// ScriptHost given this registry has no engine, and operationsWithoutAnEngine depends on that.
const automation::ObjectRegistry& EmptyRegistry() {
    static const automation::ObjectRegistry registry;
    return registry;
}

}  // namespace

// One host runs the whole sequence, and state carries from call to call. Code added by
// ExecuteStatement or AddCode stays visible to Eval and Run until Reset discards it.
TEST(TestScriptHost, operationsWithTheRealEngine) {
    ScriptHost host(scriptcontrol::StandardRegistry());
    ASSERT_TRUE(host.LastError().empty());  // selecting JScript at construction succeeded
    ASSERT_TRUE(host.ExecuteStatement("var base = 40; function add(a, b) { return a + '+' + b; }"));
    ASSERT_TRUE(host.LastError().empty());
    // The script adds the number 2 to 40, and Eval hands back the result as the text "42".
    ASSERT_EQ(host.Eval("base + 2"), "42");
    // The add function joins its arguments around '+', so "1+2" shows that both arguments arrive
    // in order and as text.
    ASSERT_EQ(host.Run("add", "1", "2"), "1+2");
    // GBK text goes into the engine and comes back as the same GBK bytes.
    ASSERT_EQ(host.Run("add", codepage::GbkFromUtf8("中"), "x"), codepage::GbkFromUtf8("中+x"));
    // A handed-over argument arrives as the same text, ASCII or not.
    ASSERT_TRUE(host.ExecuteStatement("function twice(a) { return a + a; }"));
    // RunWithText passes "3,4" as a single argument without splitting it at the comma. twice then
    // doubles it to "3,43,4".
    ASSERT_EQ(host.RunWithText("twice", "3,4"), "3,43,4");
    ASSERT_EQ(host.RunWithText("twice", codepage::GbkFromUtf8("中")),
              codepage::GbkFromUtf8("中中"));
    // AddCode returns nothing, so its success can only be read from LastError.
    host.AddCode("function seven() { return 7; }");
    ASSERT_TRUE(host.LastError().empty());
    ASSERT_EQ(host.Run("seven"), "7");
    ASSERT_EQ(host.Language(), "JScript");
    // Each property call returns the value read back after the write, so Timeout(2500) gives 2500.
    ASSERT_EQ(host.Timeout(2500), 2500);
    // With no argument, Timeout writes -1 and then reads it back; propertyWritesAndReads shows the
    // put and the get.
    ASSERT_EQ(host.Timeout(), -1);
    ASSERT_EQ(host.State(1), 1);
    // The value returned is the one read back after the write, not the value passed in.
    ASSERT_EQ(host.AllowUI(false), false);
    ASSERT_EQ(host.SitehWnd(99), 99);
    host.Reset();
    ASSERT_TRUE(host.LastError().empty());
    ASSERT_EQ(host.Eval("base"), "");  // Reset discarded the code
    // A failed Eval empties the result and leaves the same text that the DISP_E_EXCEPTION row of
    // FailureTextsRows expects.
    ASSERT_EQ(Utf8(host.LastError()), std::string("发现异常"));
    // A syntax error makes ExecuteStatement return false, with the same exception text.
    ASSERT_TRUE(!host.ExecuteStatement("this is not JScript"));
    ASSERT_EQ(Utf8(host.LastError()), std::string("发现异常"));
    // Running a function that the script never defined gives empty text.
    ASSERT_EQ(host.Run("nowhere", "1"), "");
}

// With no engine, every call gives empty text, 0 or false. LastError holds the no-engine text from
// construction onward, the same text as the "no engine" row.
TEST(TestScriptHost, operationsWithoutAnEngine) {
    ScriptHost host(EmptyRegistry());
    const std::string noEngine = std::string("对象为空");
    ASSERT_EQ(Utf8(host.LastError()), noEngine);  // the construction's language write failed
    ASSERT_TRUE(!host.ExecuteStatement("var a = 1;"));
    ASSERT_EQ(Utf8(host.LastError()), noEngine);
    ASSERT_EQ(host.Eval("1"), "");
    ASSERT_EQ(host.Run("calculate", "1,2"), "");
    ASSERT_EQ(host.RunWithText("calculate", "1,2"), "");
    ASSERT_EQ(Utf8(host.LastError()), noEngine);
    ASSERT_EQ(host.Language(), "");
    // The getters give 0 here, not the -1 that Timeout() tries to write, because the read fails as
    // well.
    ASSERT_EQ(host.Timeout(), 0);
    ASSERT_EQ(host.State(), 0);
    ASSERT_EQ(host.SitehWnd(), 0);
    // AllowUI(true) gives false because the read-back fails; the value passed in is not echoed.
    ASSERT_EQ(host.AllowUI(true), false);
    host.Reset();
    // Reset and AddCode return nothing; AddCode still leaves the no-engine text behind.
    host.AddCode("var b;");
    ASSERT_EQ(Utf8(host.LastError()), noEngine);
    ASSERT_TRUE(!host.EngineObject());
}

// failure chooses how the engine is built; "" gives a fake with no fault. invokeResult is the
// HRESULT that the fake's invocations return. expected is the UTF-8 LastError text, and it is
// empty exactly when the call succeeds.
struct FailureTextsRow {
    std::string row;
    std::string failure;
    automation::HResult invokeResult;
    std::string expected;
};

// The first rows fail while the engine is being reached, with invokeResult at S_OK. The later rows
// reach a well-formed fake whose invocation returns the listed HRESULT. S_FALSE counts as success,
// and E_FAIL shares its text with DISP_E_UNKNOWNINTERFACE.
std::vector<FailureTextsRow> FailureTextsRows() {
    // clang-format off
    return {
        {"success", "", hr::S_OK, ""},
        {"success with S_FALSE", "", hr::S_FALSE, ""},
        {"no engine", "no engine", hr::S_OK, "对象为空"},
        {"no dispatch", "no dispatch", hr::S_OK, "指定对象没有调用接口"},
        {"no type info", "no type info", hr::S_OK, "指定对象没有类型信息"},
        {"name does not bind", "unknown name", hr::S_OK, "未找到指定属性或方法"},
        {"too many arguments", "too many", hr::S_OK, "提供了过多的参数"},
        {"result of the wrong kind", "bad result", hr::S_OK, "执行成功，但返回值类型不匹配"},
        {"BADPARAMCOUNT", "", hr::DISP_E_BADPARAMCOUNT, "参数数目错误"},
        {"BADVARTYPE", "", hr::DISP_E_BADVARTYPE, "参数类型值无效"},
        {"EXCEPTION", "", hr::DISP_E_EXCEPTION, "发现异常"},
        {"MEMBERNOTFOUND", "", hr::DISP_E_MEMBERNOTFOUND, "未找到指定成员"},
        {"NONAMEDARGS", "", hr::DISP_E_NONAMEDARGS, "不支持命名参数"},
        {"OVERFLOW", "", hr::DISP_E_OVERFLOW, "溢出"},
        {"PARAMNOTFOUND", "", hr::DISP_E_PARAMNOTFOUND, "未找到指定参数"},
        {"TYPEMISMATCH", "", hr::DISP_E_TYPEMISMATCH, "类型不匹配"},
        {"PARAMNOTOPTIONAL", "", hr::DISP_E_PARAMNOTOPTIONAL, "必需的参数数据被省略"},
        {"time limit reached", "", hr::WIN32_TIMEOUT, "已达到计算的时间限制"},
        {"E_FAIL", "", hr::E_FAIL, "其他原因调用失败"},
        {"UNKNOWNINTERFACE", "", hr::DISP_E_UNKNOWNINTERFACE, "其他原因调用失败"},
    };
    // clang-format on
}

// Each failure is provoked through ExecuteStatement, whose result is true exactly when the
// failure text is empty.
class FailureTextsTest : public ::testing::TestWithParam<FailureTextsRow> {};

TEST_P(FailureTextsTest, failureTexts) {
    const std::string& failure = GetParam().failure;
    const automation::HResult& invokeResult = GetParam().invokeResult;
    const std::string& expected = GetParam().expected;

    automation::ObjectRef engine;
    // A bare Unknown is registered in place of a FakeEngine, which gives the "no dispatch" text.
    if (failure == "no dispatch") {
        engine = std::make_shared<automation::Unknown>();
    } else if (failure != "no engine") {
        // For "too many", EngineMembers gets 0 instead of 1. That single difference leads to the
        // too-many-arguments text.
        auto fake =
            std::make_shared<FakeEngine>(FakeEngine::EngineMembers(failure == "too many" ? 0 : 1));
        fake->hasTypeInfo = failure != "no type info";
        fake->namesBind = failure != "unknown name";
        fake->invokeResult = invokeResult;
        // The fake answers with text that is not a number, and the host reports the "result of the
        // wrong kind" row's text along with a false result.
        if (failure == "bad result") fake->returnValue = Variant::FromString(u"not a number");
        engine = fake;
    }
    // "no engine" gets an empty registry; every other row registers the object built above.
    const automation::ObjectRegistry registry = failure == "no engine"
                                                    ? automation::ObjectRegistry()
                                                    : quorvel::testing::RegistryWith(engine);
    // Dropping the test's own reference leaves the registry as the engine's only holder before the
    // host is built.
    engine.reset();

    ScriptHost host(registry);
    ASSERT_EQ(host.ExecuteStatement("code"), expected.empty());
    ASSERT_EQ(Utf8(host.LastError()), expected);
}

INSTANTIATE_TEST_SUITE_P(TestScriptHost, FailureTextsTest, ::testing::ValuesIn(FailureTextsRows()),
                         quorvel::testing::RowName());

// given holds 1-based positions of the arguments that are set. received is what the fake records
// for the Run call: the procedure name first, then the arguments that were passed.
struct RunPassesTheLeadingGivenArgumentsRow {
    std::string row;
    std::vector<int> given;  // which of the arguments 1 to 6 are given
    Strings received;
};

// Only an unbroken run starting at argument 1 is passed, and the first missing argument ends the
// list. Given {1, 3}, only a1 is passed; given {2, 3}, no argument is passed at all.
std::vector<RunPassesTheLeadingGivenArgumentsRow> RunPassesTheLeadingGivenArgumentsRows() {
    // clang-format off
    return {
        {"none", std::vector<int>{}, Strings{"proc"}},
        {"first only", std::vector<int>{1}, Strings{"proc", "a1"}},
        {"1 and 3: the gap ends the list", std::vector<int>{1, 3}, Strings{"proc", "a1"}},
        {"2 without 1", std::vector<int>{2, 3}, Strings{"proc"}},
        {"1 to 4", std::vector<int>{1, 2, 3, 4}, Strings{"proc", "a1", "a2", "a3", "a4"}},
        {"all six", std::vector<int>{1, 2, 3, 4, 5, 6}, Strings{"proc", "a1", "a2", "a3", "a4", "a5", "a6"}},
    };
    // clang-format on
}

class RunPassesTheLeadingGivenArgumentsTest
    : public ::testing::TestWithParam<RunPassesTheLeadingGivenArgumentsRow> {};

TEST_P(RunPassesTheLeadingGivenArgumentsTest, runPassesTheLeadingGivenArguments) {
    const std::vector<int>& given = GetParam().given;
    const Strings& received = GetParam().received;

    auto fake = std::make_shared<FakeEngine>();
    fake->returnValue = Variant::FromString(u"done");
    ScriptHost host(quorvel::testing::RegistryWith(fake));
    std::array<std::string, 6> texts = {"a1", "a2", "a3", "a4", "a5", "a6"};
    // Each OptionalArgument starts out absent; only the positions listed in given are filled.
    std::array<ScriptHost::OptionalArgument, 6> arguments;
    // i - 1 turns the 1-based position into an array index, so position 3 fills arguments[2] with
    // "a3".
    for (int i : given) arguments[i - 1] = texts[i - 1];
    // Construction has already written Language to the fake, so clearing here leaves only the Run
    // call to inspect.
    fake->calls.clear();

    ASSERT_EQ(host.Run("proc", arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                       arguments[5]),
              "done");
    ASSERT_EQ(fake->calls.size(), size_t(1));
    // The call goes through the engine's "Run" member, with the procedure name as its first
    // argument.
    ASSERT_EQ(fake->calls[0].member, u"Run");
    Strings actual;
    for (const Variant& v : fake->calls[0].arguments) {
        // Every argument, the procedure name included, reaches the engine as a string variant.
        ASSERT_EQ(v.kind(), Variant::Kind::String);
        actual.push_back(Utf8FromUtf16(v.string().ToUtf16()));
    }
    ASSERT_EQ(actual, received);
}

INSTANTIATE_TEST_SUITE_P(TestScriptHost, RunPassesTheLeadingGivenArgumentsTest,
                         ::testing::ValuesIn(RunPassesTheLeadingGivenArgumentsRows()),
                         quorvel::testing::RowName());

TEST(TestScriptHost, propertyWritesAndReads) {
    auto fake = std::make_shared<FakeEngine>();
    ScriptHost host(quorvel::testing::RegistryWith(fake));
    // Construction makes exactly one call: it writes "JScript" to Language.
    ASSERT_EQ(fake->calls.size(), size_t(1));
    ASSERT_EQ(fake->calls[0].member, u"Language");
    ASSERT_EQ(fake->calls[0].arguments.at(0), Variant::FromString(u"JScript"));

    // Formats each recorded call as "kind member first-argument" and then clears the record. Each
    // later assertion therefore sees only the calls made since the previous one.
    const auto members = [&] {
        Strings out;
        for (const auto& call : fake->calls) {
            // An invocation that is neither a property put nor a property get is shown as "call".
            const char* kind = call.kind == InvokeKind::PropertyPut   ? "put"
                               : call.kind == InvokeKind::PropertyGet ? "get"
                                                                      : "call";
            std::string argument;
            if (!call.arguments.empty()) {
                std::u16string text;
                // ChangeToString turns the argument variant into text, so a double -1 reads as
                // "-1" and a boolean false reads as "false".
                automation::ChangeToString(call.arguments[0], text);
                argument = " " + Utf8FromUtf16(text);
            }
            out.push_back(kind + (" " + Utf8FromUtf16(call.member)) + argument);
        }
        fake->calls.clear();
        return out;
    };
    // Discards the construction's Language write, which was checked above.
    members();

    // The fake returns -1.9 whatever was written before, so Timeout() writes -1 and then reads
    // -1.9.
    fake->returnValue = Variant::FromDouble(-1.9);
    ASSERT_EQ(host.Timeout(), -1);  // truncated toward zero
    ASSERT_EQ(members(), (Strings{"put Timeout -1", "get Timeout"}));
    // Unlike Timeout(), State() and SitehWnd() with no argument only read.
    host.State();
    ASSERT_EQ(members(), (Strings{"get State"}));
    host.State(1);
    ASSERT_EQ(members(), (Strings{"put State 1", "get State"}));
    host.SitehWnd();
    ASSERT_EQ(members(), (Strings{"get SitehWnd"}));
    fake->returnValue = Variant::FromBool(true);
    ASSERT_EQ(host.AllowUI(), true);
    ASSERT_EQ(members(), (Strings{"get AllowUI"}));
    host.AllowUI(false);
    ASSERT_EQ(members(), (Strings{"put AllowUI false", "get AllowUI"}));

    // The argument picks what Language writes: 1 writes "vbs", no argument writes "JScript", and 2
    // writes nothing, only reads.
    fake->returnValue = Variant::FromString(u"JScript");
    ASSERT_EQ(host.Language(2), "JScript");
    ASSERT_EQ(members(), (Strings{"get Language"}));
    host.Language(1);
    ASSERT_EQ(members(), (Strings{"put Language vbs", "get Language"}));
    host.Language();
    ASSERT_EQ(members(), (Strings{"put Language JScript", "get Language"}));

    // 3e30 is far above the int64 maximum of about 9.22e18, and SitehWnd gives that maximum
    // instead of a wrapped value.
    fake->returnValue = Variant::FromDouble(3e30);
    ASSERT_EQ(host.SitehWnd(), std::numeric_limits<std::int64_t>::max());
}

// LastError reflects only the latest call: a success clears it, and a failing property write sets
// it.
TEST(TestScriptHost, lastErrorFollowsTheLatestCall) {
    auto fake = std::make_shared<FakeEngine>();
    ScriptHost host(quorvel::testing::RegistryWith(fake));
    fake->invokeResult = hr::DISP_E_EXCEPTION;
    ASSERT_TRUE(!host.ExecuteStatement("bad"));
    ASSERT_TRUE(!host.LastError().empty());
    fake->invokeResult = hr::S_OK;
    ASSERT_TRUE(host.ExecuteStatement("good"));
    ASSERT_TRUE(host.LastError().empty());
    fake->invokeResult = hr::DISP_E_OVERFLOW;
    // A failing property write sets LastError too, here to the OVERFLOW row's text.
    host.Timeout(5);
    ASSERT_EQ(Utf8(host.LastError()), std::string("溢出"));
}

// The host initialises COM once when it is built and uninitialises it when it is destroyed. The
// engine can outlive the host when the registry still holds it.
TEST(TestScriptHost, comPairsAroundTheEngine) {
    // Counts are measured against the value before the test, so only the host's own change is
    // checked.
    const int before = automation::ComInitializationCount();
    int countWhenEngineReleased = -1;
    {
        auto fake = std::make_shared<FakeEngine>();
        // Records the COM initialisation count at the moment the fake is destroyed.
        fake->onDestroyed = [&] { countWhenEngineReleased = automation::ComInitializationCount(); };
        const automation::ObjectRegistry registry = quorvel::testing::RegistryWith(fake);
        // After this reset the registry holds the fake's last reference, so the fake dies when the
        // registry leaves scope.
        fake.reset();
        {
            ScriptHost host(registry);
            // While the host lives, the count is one above where it started.
            ASSERT_EQ(automation::ComInitializationCount(), before + 1);
        }
        ASSERT_EQ(automation::ComInitializationCount(), before);
        ASSERT_EQ(countWhenEngineReleased, -1);  // the registry's factory still holds it
    }
    // The fake was destroyed with the registry, after the host had already restored the count.
    ASSERT_EQ(countWhenEngineReleased, before);

    // With the real engine: the engine goes before COM is uninitialised.
    std::vector<automation::ApartmentEvent> events;
    // The observer captures this test's local vector, so it is cleared below before the vector
    // goes out of scope.
    automation::SetApartmentObserver([&](automation::ApartmentEvent e) { events.push_back(e); });
    { ScriptHost host(scriptcontrol::StandardRegistry()); }
    automation::SetApartmentObserver(nullptr);
    // Exactly one CoInitialize followed by one CoUninitialize, in that order.
    ASSERT_EQ(events, (std::vector<automation::ApartmentEvent>{
                          automation::ApartmentEvent::CoInitialize,
                          automation::ApartmentEvent::CoUninitialize}));
}

// EngineObject hands out a shared reference: the use count rises by one while it is held and drops
// back when it is released.
TEST(TestScriptHost, engineObjectIsACountedReference) {
    auto fake = std::make_shared<FakeEngine>();
    ScriptHost host(quorvel::testing::RegistryWith(fake));
    // The baseline already includes the references held by the registry and by the host.
    const long held = fake.use_count();
    {
        const automation::ObjectRef reference = host.EngineObject();
        // Compared through the Unknown base pointer, it is the same object as the fake.
        ASSERT_EQ(reference.get(), static_cast<automation::Unknown*>(fake.get()));
        ASSERT_EQ(fake.use_count(), held + 1);
    }
    ASSERT_EQ(fake.use_count(), held);
}

// Starting the engine under an address-space limit, each start in a child process of its
// own (this test started again with the limit it names): the check before the start, and
// the engine dying while it starts, both end in one line that says what the engine needs.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/platform/memory/memory_room.h"
#include "core/platform/scriptcontrol/engine_start.h"
#include "core/platform/scriptcontrol/js_engine.h"
#include "tables.h"

using namespace quorvel;

namespace {

// The child: sets an address-space limit `roomMiB` above what it has mapped, then checks
// ("check") or starts the engine without checking ("start"), and says what happened.
int RunChild(const char* what, const char* roomMiB) {
    const rlim_t limit = memory::MappedBytes() + (static_cast<rlim_t>(std::atoll(roomMiB)) << 20);
    const struct rlimit small = {limit, limit};
    if (setrlimit(RLIMIT_AS, &small) != 0) return 3;
    if (std::strcmp(what, "check") == 0) {
        if (scriptcontrol::EngineCanStart()) {
            std::puts("can start");
            return 0;
        }
        std::fprintf(stderr, "%s\n", scriptcontrol::EngineCannotStartMessage().c_str());
        return 1;
    }
    const scriptcontrol::JsEngine engine;
    std::puts("started");
    return 0;
}

}  // namespace

struct UnderALimitRow {
    std::string row;
    std::string what;
    int roomMiB;
    int exitCode;
    std::string output;
    std::string error;  // a pattern for the whole of standard error
};

std::vector<UnderALimitRow> UnderALimitRows() {
    const std::string cannot =
        "计算引擎无法启动：地址空间不足，地址空间的限制（ulimit -v）至少要 ([0-9]+) KB\n";

    // clang-format off
    return {
        {"check: room enough", "check", 6144, 0, "can start\n", ""},
        {"check: 2 GiB is too little", "check", 2048, 1, "", cannot},
        {"start: room enough", "start", 6144, 0, "started\n", ""},
        // The engine asks for less than its default 1 GiB of executable memory.
        {"check: 4.5 GiB is enough", "check", 4608, 0, "can start\n", ""},
        {"start: 4.5 GiB is enough", "start", 4608, 0, "started\n", ""},
        {"start: dies at 2 GiB, and says so", "start", 2048, 1, "", "tst_engine_start: " + cannot},
        {"start: dies at 100 MiB, and says so", "start", 100, 1, "", "tst_engine_start: " + cannot},
    };
    // clang-format on
}

class UnderALimitTest : public ::testing::TestWithParam<UnderALimitRow> {};

TEST_P(UnderALimitTest, underALimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    const std::string& what = GetParam().what;
    const int& roomMiB = GetParam().roomMiB;
    const int& exitCode = GetParam().exitCode;
    const std::string& output = GetParam().output;
    const std::string& error = GetParam().error;

    const quorvel::testing::ChildRun child = quorvel::testing::RunChild(
        {quorvel::testing::OwnExecutable(), "--child", what, std::to_string(roomMiB)});
    ASSERT_NE(child.exitCode, -1) << "the child did not end";
    ASSERT_NE(child.exitCode, -2);  // no signal
    ASSERT_EQ(child.out, output);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(child.err, match, std::regex(error))) << child.err;
    if (!error.empty()) {
        // The limit named is one at which the engine starts: above what it reserves.
        ASSERT_TRUE(std::stoull(match[1].str()) * 1024 > scriptcontrol::kEngineStartAddressSpace)
            << match[1].str();
    }
    ASSERT_EQ(child.exitCode, exitCode);
}

INSTANTIATE_TEST_SUITE_P(EngineStartTest, UnderALimitTest, ::testing::ValuesIn(UnderALimitRows()),
                         quorvel::testing::RowName());

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A directory of a test's own under the system's temporary directory, removed with all it
// holds when the test is done.
#pragma once

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorvel::testing {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryDirectory() {
        if (path_.empty()) return;
        nftw(
            path_.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) {
                return std::remove(path);
            },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    bool IsValid() const { return !path_.empty(); }
    std::string FilePath(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace quorvel::testing

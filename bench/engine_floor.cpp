// The engine floor: the least any front end on JavaScriptCore can do to answer what
// quorvel-cv answers for lines of ASCII numbers. It reads standard input once, turns the line
// breaks into commas where the bytes lie, hands the text to the engine's public C API and
// calls the calculation script's `calculate`, with no host layer and no code page. What
// quorvel-cv spends beyond this program is the cost of our own layers.
//
// Lines end in LF or CR LF, one line break after the last line is dropped, and the four
// fields are printed as quorvel-cv prints them. Other text (lone CR, bytes beyond ASCII) is
// outside the floor's business: quorvel-cv's code page rules are not repeated here.
//
// Run: build/bench/bench_engine_floor < numbers.txt
// With QUORVEL_FLOOR_PHASES=1 it also writes the time of each phase to standard error.
#include <JavaScriptCore/JavaScript.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::bench {
// The calculation script, embedded from the same file as the core's copy.
std::string_view CalcScript();
}  // namespace quorvel::bench

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(char* bytes) const { std::free(bytes); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

// realloc, not a std::string: a pipe's input grows the buffer in place where it can, and no
// byte is written twice (a resized string fills with zeros what read() fills next).
bool Grow(Buffer& buffer, size_t& capacity, size_t wanted) {
    char* grown = static_cast<char*>(std::realloc(buffer.get(), wanted));
    if (!grown) return false;
    buffer.release();
    buffer.reset(grown);
    capacity = wanted;
    return true;
}

// All of standard input, followed by a zero byte. A regular file is read into a buffer of
// its size; a pipe into one that doubles.
bool ReadStandardInput(Buffer& buffer, size_t& size) {
    struct stat status {};
    size_t capacity = 0;
    size_t initial = size_t{1} << 16;
    if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        // Two bytes more than the file: one for the terminating zero, and one for the read
        // that meets the end, so that a full buffer does not make it grow.
        initial = static_cast<size_t>(status.st_size) + 2;
    }
    if (!Grow(buffer, capacity, initial)) return false;
    size = 0;
    for (;;) {
        if (size + 1 == capacity && !Grow(buffer, capacity, capacity * 2)) return false;
        const ssize_t n = read(STDIN_FILENO, buffer.get() + size, capacity - 1 - size);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        size += static_cast<size_t>(n);
    }
    buffer.get()[size] = '\0';
    return true;
}

// Drops one line break after the last line, then turns each LF into "," and removes the CR of
// a CR LF, in place. Returns the new size; the zero byte follows it.
size_t JoinLines(char* text, size_t size) {
    if (size > 0 && text[size - 1] == '\n') {
        --size;
        if (size > 0 && text[size - 1] == '\r') --size;
    }
    // Up to the first CR every byte stays where it is, which for LF input is the whole text.
    // A call of memchr per line costs more than the line; stores without a branch, in blocks
    // of a fixed length, let the compiler use vector instructions even at -O2.
    const void* firstCr = std::memchr(text, '\r', size);
    const size_t clean =
        firstCr ? static_cast<size_t>(static_cast<const char*>(firstCr) - text) : size;
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= clean; i += kBlock) {
        for (size_t j = i; j < i + kBlock; ++j) text[j] = text[j] == '\n' ? ',' : text[j];
    }
    for (; i < clean; ++i) text[i] = text[i] == '\n' ? ',' : text[i];
    size_t write = clean;
    for (size_t read = clean; read < size; ++read) {
        const char c = text[read];
        if (c == '\r' && read + 1 < size && text[read + 1] == '\n') continue;
        text[write++] = c == '\n' ? ',' : c;
    }
    text[write] = '\0';
    return write;
}

struct StringReleaser {
    void operator()(OpaqueJSString* string) const { JSStringRelease(string); }
};
using JsString = std::unique_ptr<OpaqueJSString, StringReleaser>;

struct ContextReleaser {
    void operator()(OpaqueJSContext* context) const { JSGlobalContextRelease(context); }
};
using JsContext = std::unique_ptr<OpaqueJSContext, ContextReleaser>;

std::string ToUtf8(JSStringRef string) {
    std::string bytes(JSStringGetMaximumUTF8CStringSize(string), '\0');
    const size_t written = JSStringGetUTF8CString(string, bytes.data(), bytes.size());
    bytes.resize(written > 0 ? written - 1 : 0);  // without the terminating zero
    return bytes;
}

// Times the phases of one run when asked to, and says nothing otherwise.
class Phases {
public:
    Phases() : enabled_(std::getenv("QUORVEL_FLOOR_PHASES") != nullptr), last_(Clock::now()) {}
    void End(const char* name) {
        if (!enabled_) return;
        const auto now = Clock::now();
        names_.push_back(name);
        times_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    ~Phases() {
        if (!enabled_) return;
        double total = 0;
        for (size_t i = 0; i < names_.size(); ++i) {
            std::fprintf(stderr, "%-12s %8.1f ms\n", names_[i], times_[i]);
            total += times_[i];
        }
        std::fprintf(stderr, "%-12s %8.1f ms\n", "total", total);
    }
    Phases(const Phases&) = delete;
    Phases& operator=(const Phases&) = delete;

private:
    bool enabled_;
    Clock::time_point last_;
    std::vector<const char*> names_;
    std::vector<double> times_;
};

int Fail(const char* message) {
    std::fprintf(stderr, "bench_engine_floor: %s\n", message);
    return 1;
}

int Run(Phases& phases) {
    Buffer input;
    size_t size = 0;
    if (!ReadStandardInput(input, size)) return Fail("cannot read standard input");
    if (size == 0) return Fail("no input");
    phases.End("read");

    JoinLines(input.get(), size);
    phases.End("replace");

    const JsContext context(JSGlobalContextCreate(nullptr));
    const std::string scriptText(quorvel::bench::CalcScript());
    const JsString script(JSStringCreateWithUTF8CString(scriptText.c_str()));
    JSValueRef exception = nullptr;
    JSEvaluateScript(context.get(), script.get(), nullptr, nullptr, 1, &exception);
    if (exception) return Fail("the calculation script did not load");
    const JsString name(JSStringCreateWithUTF8CString("calculate"));
    const JSValueRef property = JSObjectGetProperty(
        context.get(), JSContextGetGlobalObject(context.get()), name.get(), &exception);
    const JSObjectRef calculate =
        exception ? nullptr : JSValueToObject(context.get(), property, &exception);
    if (!calculate || exception) return Fail("the calculation script has no calculate");
    phases.End("engine");

    const JsString argumentText(JSStringCreateWithUTF8CString(input.get()));
    input.reset();  // the engine holds its own copy now
    const JSValueRef argument = JSValueMakeString(context.get(), argumentText.get());
    phases.End("string");

    const JSValueRef answer =
        JSObjectCallAsFunction(context.get(), calculate, nullptr, 1, &argument, &exception);
    if (!answer || exception) return Fail("calculate failed");
    const JsString answerText(JSValueToStringCopy(context.get(), answer, &exception));
    if (!answerText || exception) return Fail("calculate gave no text");
    phases.End("call");

    // "count|mean|sd|cv" becomes the line quorvel-cv prints.
    std::string line = ToUtf8(answerText.get());
    size_t separators = 0;
    for (char& c : line) {
        if (c == '|') {
            c = '\t';
            ++separators;
        }
    }
    if (separators != 3) return Fail("calculate did not answer four fields");
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    phases.End("print");
    return 0;
}

}  // namespace

int main() {
    Phases phases;
    return Run(phases);
}

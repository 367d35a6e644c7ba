// The one-core parse floor: the least one core does to read plain numbers, one per line, and
// add them up. It reads standard input (or the file named) in 1 MiB blocks, finds each line
// with memchr, reads it with std::from_chars and adds it to a sum; it prints the count and the
// mean. No check of the text, no second pass, no threads: what quorvel-cv's native road
// spends beyond it buys those. The yardstick of bench/compare_cli for the native road.
//
// Run: build/bench/bench_parse_floor [FILE] < numbers.txt
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    const int fd = argc > 1 ? open(argv[1], O_RDONLY) : STDIN_FILENO;
    if (fd < 0) {
        std::perror("bench_parse_floor");
        return 1;
    }
    constexpr size_t kBlock = size_t{1} << 20;
    constexpr size_t kCarry = size_t{1} << 16;  // the longest line it takes
    const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kCarry + kBlock);
    size_t carry = 0;
    size_t count = 0;
    double total = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer.get() + carry, kBlock);
        if (n < 0) {
            std::perror("bench_parse_floor");
            return 1;
        }
        const size_t end = carry + static_cast<size_t>(n);
        const char* p = buffer.get();
        const char* const e = p + end;
        for (;;) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', e - p));
            if (!lf) {
                if (n == 0 && p != e)
                    lf = e;  // the last line, without a line break
                else
                    break;
            }
            double value = 0;
            std::from_chars(p, lf, value);
            total += value;
            ++count;
            p = lf == e ? e : lf + 1;
        }
        carry = static_cast<size_t>(e - p);
        if (carry > kCarry) {
            std::fprintf(stderr, "bench_parse_floor: a line longer than %zu bytes\n", kCarry);
            return 1;
        }
        std::memmove(buffer.get(), p, carry);
        if (n == 0) break;
    }
    std::printf("%zu\t%.17g\n", count, count ? total / static_cast<double>(count) : 0.0);
    return 0;
}

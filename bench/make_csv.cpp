// Writes a table for bench/compare_cli's CSV case to standard output: a header "c1,c2,c3,c4,c5"
// and RECORDS records of a log of measurements, LF line breaks: a running number, a date, the
// measurement (the benchmarks' values: one to four digits before the point, one to three
// after), a station name and a whole count. No field is quoted, so that datamash, which knows
// no quoting, reads the same columns as quorvel-cv and DuckDB.
//
// Run: build/bench/bench_make_csv RECORDS > table.csv
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
    const long long records = argc == 2 ? std::atoll(argv[1]) : 0;
    if (records <= 0) {
        std::fprintf(stderr, "Usage: bench_make_csv RECORDS > table.csv\n");
        return 2;
    }
    static const char* const kStations[] = {"north",   "south",   "east",  "west",
                                            "harbour", "airport", "ridge", "valley"};
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> value(0.5, 2500.0);
    std::uniform_int_distribution<int> decimals(1, 3);
    std::uniform_int_distribution<int> station(0, 7);
    std::uniform_int_distribution<int> count(0, 999);
    std::string text = "c1,c2,c3,c4,c5\n";
    char line[128];
    for (long long i = 0; i < records; ++i) {
        const long long day = i / 100000;  // a hundred thousand records a day
        const int places = decimals(random);
        const double measured = value(random);
        const int n = std::snprintf(line, sizeof line, "%lld,2026-%02lld-%02lld,%.*f,%s,%d\n",
                                    i + 1, day / 28 % 12 + 1, day % 28 + 1, places, measured,
                                    kStations[station(random)], count(random));
        text.append(line, static_cast<size_t>(n));
        if (text.size() >= (size_t{1} << 20) || i + 1 == records) {
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return 1;
            text.clear();
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

/*
 * Adds up numbers that a Pass delivers in input order: the first run sums them for the mean and
 * keeps a copy while they fit in keptNumbers. When the copy holds them all, the squared deviations
 * come from it; otherwise a second run reads the input again, and it must end Done with the same
 * count, or the input is taken as changed.
 */
#include "cli/native_road/two_passes.h"

#include <algorithm>
#include <vector>

#include "cli/language.h"
#include "cli/native_road/native_statistics.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kMostWindowBytes = std::size_t{16} << 20;

}  // namespace

// Zero threads counts as one, and each block is at least one byte. With 1 MiB blocks and 32
// threads: min(1 MiB, 16 MiB / 32) = 512 KiB, times 32 is 16 MiB.
std::size_t WindowBytes(const TwoPassSettings& settings, unsigned threads) {
    const std::size_t parts = std::max(threads, 1u);
    return std::max<std::size_t>(std::min(settings.blockBytes, kMostWindowBytes / parts), 1) *
           parts;
}

TwoPassResult AddUpInTwoPasses(const Pass& pass, std::size_t keptNumbers) {
    TwoPassResult result;
    std::size_t count = 0;
    double total = 0;
    std::vector<double> kept;
    bool keeping = keptNumbers > 0;
    // Reserved whole, so that it never holds two copies while it grows; the pages that are
    // not written are not taken.
    if (keeping) kept.reserve(keptNumbers);
    PassStatus status = pass(
        [&](const double* xs, std::size_t n) {
            total = AddInOrder(total, xs, n);
            if (!keeping) return;
            // One number too many drops every kept one for good and releases their storage, so the
            // second pass reads the input again.
            if (kept.size() + n > keptNumbers) {
                keeping = false;
                kept = std::vector<double>();
                return;
            }
            kept.insert(kept.end(), xs, xs + n);
        },
        count, result.error);
    if (status != PassStatus::Done) {
        if (status == PassStatus::NotPlain) result.status = TwoPassStatus::NotPlain;
        return result;
    }
    if (count == 0) {
        result.status = TwoPassStatus::Empty;
        return result;
    }
    const double mean = NativeMean(count, total);
    if (keeping) {
        result.status = TwoPassStatus::Computed;
        result.fields = NativeFieldsFrom(
            count, mean, AddSquaredDeviationsInOrder(0, mean, kept.data(), kept.size()));
        return result;
    }
    std::size_t again = 0;
    double xm2 = 0;
    status = pass([&](const double* xs,
                      std::size_t n) { xm2 = AddSquaredDeviationsInOrder(xm2, mean, xs, n); },
                  again, result.error);
    if (status == PassStatus::Failed) return result;
    if (status != PassStatus::Done || again != count) {
        result.error = Tr("the input changed while it was read");
        return result;
    }
    result.status = TwoPassStatus::Computed;
    result.fields = NativeFieldsFrom(count, mean, xm2);
    return result;
}

}  // namespace quorvel::cli

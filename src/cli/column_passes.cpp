#include "cli/column_passes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/language.h"
#include "cli/native_statistics.h"
#include "cli/plain_lines.h"
#include "cli/worker_pool.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kMostWindowBytes = std::size_t{16} << 20;

enum class PassStatus { Done, NotPlain, Failed };

// What one thread makes of its part of a window, a cache line of its own.
struct alignas(64) Part {
    std::optional<FieldPicker> picker;  // after the first part: a copy at a record start
    std::size_t firstRecord = 0;        // the records the copy had counted
    bool picked = true;                 // no record lacked the field
    std::string lines;                  // the part's fields, one a line
    // Left uninitialised: the pages never written are never taken.
    std::unique_ptr<double[]> numbers;
    std::size_t capacity = 0;
    std::size_t count = 0;
    bool plain = true;   // every line was one plain number
    bool readOk = true;  // its slice of the window was read
    std::string error;   // why not
};

void ReadNumbers(Part& part) {
    // A plain line takes two bytes at least, its line break included.
    const std::size_t most = part.lines.size() / 2 + 1;
    if (part.capacity < most) {
        part.numbers.reset();
        part.capacity = 0;
        part.numbers.reset(new double[most]);
        part.capacity = most;
    }
    // Through a cursor of this thread's own, which the compiler keeps in a register.
    double* cursor = part.numbers.get();
    // Every line the picker gives ends in a line break.
    const PlainScan scan =
        ScanPlainLines(part.lines, false, [&cursor](double value) { *cursor++ = value; });
    part.count = static_cast<std::size_t>(cursor - part.numbers.get());
    part.plain = scan.stop == ScanStop::End;
}

void Pick(FieldPicker& picker, std::string_view bytes, Part& part) {
    part.lines.clear();
    part.picked = picker.Feed(bytes, part.lines);
    part.count = 0;
    part.plain = true;
    if (part.picked) ReadNumbers(part);
}

// One pass over the input: every field's number, in input order, to consume(xs, n).
template <class Consume>
PassStatus RunPass(const RereadableInput& input, const FieldChoice& choice, WorkerPool& pool,
                   std::vector<Part>& parts, char* buffer, std::size_t window, Consume&& consume,
                   std::size_t& count, std::string& error) {
    FieldPicker picker(choice);
    count = 0;
    std::vector<std::size_t> bounds(parts.size() + 1);
    const auto take = [&](const Part& part) {
        consume(static_cast<const double*>(part.numbers.get()), part.count);
        count += part.count;
    };
    for (std::uint64_t offset = 0; offset < input.size();) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(window, input.size() - offset));
        // Every thread reads a slice of the window.
        const std::size_t slices = n >= parts.size() ? parts.size() : 1;
        const auto read = [&](unsigned t) {
            const std::size_t from = n / slices * t;
            const std::size_t to = t + 1 == slices ? n : n / slices * (t + 1);
            parts[t].readOk = input.ReadAt(offset + from, buffer + from, to - from, parts[t].error);
        };
        if (slices == 1) {
            read(0);
        } else {
            pool.Run(read);
        }
        for (std::size_t t = 0; t < slices; ++t) {
            if (!parts[t].readOk) {
                error = parts[t].error;
                return PassStatus::Failed;
            }
        }
        offset += n;
        // Parts after the first start after a LF; until the picker is past the header, the
        // window is one part.
        const std::size_t used = picker.CanStartParts() ? parts.size() : 1;
        bounds[0] = 0;
        for (std::size_t t = 1; t < used; ++t) {
            const std::size_t from = std::max(bounds[t - 1], n / used * t);
            const void* lf = std::memchr(buffer + from, '\n', n - from);
            bounds[t] =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer) + 1 : n;
            parts[t].picker.emplace(picker.PartStart());
            parts[t].firstRecord = picker.records();
        }
        bounds[used] = n;
        const auto bytesOf = [&](std::size_t t) {
            return std::string_view(buffer + bounds[t], bounds[t + 1] - bounds[t]);
        };
        bool outOfMemory = false;
        std::mutex failure;
        const auto task = [&](unsigned t) {
            if (t >= used) return;
            try {
                Pick(t == 0 ? picker : *parts[t].picker, bytesOf(t), parts[t]);
            } catch (const std::bad_alloc&) {
                // No exception may leave a thread: the calling thread throws it again below.
                const std::lock_guard<std::mutex> lock(failure);
                outOfMemory = true;
            }
        };
        if (used == 1) {
            task(0);
        } else {
            pool.Run(task);
        }
        if (outOfMemory) throw std::bad_alloc();
        for (std::size_t t = 0; t < used; ++t) {
            Part& part = parts[t];
            if (t > 0) {
                if (part.picked && picker.AtRecordStart()) {
                    picker.ContinueWith(*part.picker, part.firstRecord);
                } else {
                    // The LF before the part was inside quotes (or a record lacks the field):
                    // the part is picked again, on from where the part before left off.
                    Pick(picker, bytesOf(t), part);
                }
            }
            if (!part.picked || !part.plain) return PassStatus::NotPlain;
            take(part);
        }
    }
    // The last record needs no line break.
    Part& last = parts[0];
    last.lines.clear();
    last.count = 0;
    if (!picker.Finish(last.lines)) return PassStatus::NotPlain;
    if (!last.lines.empty()) {
        ReadNumbers(last);
        if (!last.plain) return PassStatus::NotPlain;
        take(last);
    }
    return PassStatus::Done;
}

}  // namespace

TwoPassResult ComputeColumnPasses(const RereadableInput& input, const FieldChoice& choice,
                                  const TwoPassSettings& settings) {
    TwoPassResult result;
    WorkerPool pool(settings.threads);
    std::vector<Part> parts(pool.size());
    // Blocks of 1 MiB keep the window at some MiB; on many cores they are smaller, so that the
    // memory stays near the same.
    const std::size_t window =
        std::max<std::size_t>(std::min(settings.blockBytes, kMostWindowBytes / pool.size()), 1) *
        pool.size();
    // Left uninitialised: only the bytes read are ever looked at.
    const std::unique_ptr<char[]> buffer(new char[window]);

    std::size_t count = 0;
    double total = 0;
    std::vector<double> kept;
    bool keeping = settings.keptNumbers > 0;
    // Reserved whole, so that it never holds two copies while it grows; the pages that are
    // not written are not taken.
    if (keeping) kept.reserve(settings.keptNumbers);
    PassStatus status = RunPass(
        input, choice, pool, parts, buffer.get(), window,
        [&](const double* xs, std::size_t n) {
            total = AddInOrder(total, xs, n);
            if (!keeping) return;
            if (kept.size() + n > settings.keptNumbers) {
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
    status = RunPass(
        input, choice, pool, parts, buffer.get(), window,
        [&](const double* xs, std::size_t n) {
            xm2 = AddSquaredDeviationsInOrder(xm2, mean, xs, n);
        },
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

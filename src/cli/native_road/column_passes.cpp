#include "cli/native_road/column_passes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/native_road/plain_lines.h"
#include "cli/native_road/window_parts.h"
#include "cli/native_road/worker_pool.h"

namespace quorvel::cli {

namespace {

// What one thread makes of its part of a window, a cache line of its own.
struct alignas(64) Part {
    std::optional<FieldPicker> picker;  // after the first part: a copy at a record start
    std::size_t firstRecord = 0;        // the records the copy had counted
    bool picked = true;                 // no record lacked the field
    std::string lines;                  // the part's fields, one a line
    NumberRoom numbers;
    std::size_t count = 0;
    bool plain = true;   // every line was one plain number
    bool readOk = true;  // its slice of the window was read
    std::string error;   // why not
};

void ReadNumbers(Part& part) {
    // A plain line takes two bytes at least, its line break included.
    double* const first = part.numbers.AtLeast(part.lines.size() / 2 + 1);
    // Through a cursor of this thread's own, which the compiler keeps in a register.
    double* cursor = first;
    // Every line the picker gives ends in a line break.
    const PlainScan scan =
        ScanPlainLines(part.lines, false, [&cursor](double value) { *cursor++ = value; });
    part.count = static_cast<std::size_t>(cursor - first);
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
        consume(part.numbers.data(), part.count);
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
        bounds.resize(used + 1);
        CutAfterLineFeeds(std::string_view(buffer, n), bounds);
        for (std::size_t t = 1; t < used; ++t) {
            parts[t].picker.emplace(picker.PartStart());
            parts[t].firstRecord = picker.records();
        }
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
    WorkerPool pool(settings.threads);
    std::vector<Part> parts(pool.size());
    const std::size_t window = WindowBytes(settings, pool.size());
    // Left uninitialised: only the bytes read are ever looked at.
    const std::unique_ptr<char[]> buffer(new char[window]);
    return AddUpInTwoPasses(
        [&](const NumberSink& sink, std::size_t& count, std::string& error) {
            return RunPass(input, choice, pool, parts, buffer.get(), window, sink, count, error);
        },
        settings.keptNumbers);
}

}  // namespace quorvel::cli

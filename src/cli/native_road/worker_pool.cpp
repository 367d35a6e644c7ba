/*
 * Runs one task on the calling thread and on every worker at once. Run publishes the task and a
 * new generation under mutex_, and workers waiting on start_ run it. Each worker lowers running_
 * when done, and Run waits on done_ until running_ reaches 0.
 */
#include "cli/native_road/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace quorvel::cli {

WorkerPool::WorkerPool(unsigned threads) {
    // A threads value of 0 or 1 starts no workers, and the caller alone is thread 0.
    const unsigned others = std::max(threads, 1u) - 1;
    workers_.reserve(others);
    for (unsigned i = 0; i < others; ++i) {
        try {
            workers_.emplace_back([this, i] { Work(i + 1); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the work is shared among those there are
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(const std::function<void(unsigned)>& task) {
    if (!workers_.empty()) {
        const std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        running_ = static_cast<unsigned>(workers_.size());
        ++generation_;
    }
    start_.notify_all();
    task(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // task_ points at the caller's function, so Run must not return while any worker may still
    // call it.
    done_.wait(lock, [this] { return running_ == 0; });
    task_ = nullptr;
}

void WorkerPool::Work(unsigned index) {
    std::size_t seen = 0;
    for (;;) {
        const std::function<void(unsigned)>* task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing with the last generation seen means a spurious or late wake-up never
            // reruns an old task.
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            task = task_;
        }
        (*task)(index);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        done_.notify_one();
    }
}

unsigned ThreadsToUse(unsigned requested) {
    if (requested > 0) return requested;
    // hardware_concurrency may return 0 when it is unknown, and the max keeps at least one.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace quorvel::cli

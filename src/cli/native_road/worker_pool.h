// A fixed set of threads that run one task on every thread at a time: Run(task) calls
// task(0) on the calling thread and task(1) ... task(n - 1) on the others, and returns once
// all have returned. The threads wait between runs and end with the pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::cli {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(workers_.size()) + 1; }
    // The task must not throw.
    void Run(const std::function<void(unsigned)>& task);

private:
    void Work(unsigned index);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(unsigned)>* task_ = nullptr;
    std::size_t generation_ = 0;
    unsigned running_ = 0;
    bool stopping_ = false;
};

// The threads to parse on: `requested` when given (not 0), else every core.
unsigned ThreadsToUse(unsigned requested);

}  // namespace quorvel::cli

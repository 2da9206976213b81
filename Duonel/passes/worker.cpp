#include "passes/worker.h"
#include "platform/fault.h"

#include <system_error>

Worker::Worker(std::size_t wakeAt) : wakeAt_(wakeAt < 1 ? 1 : wakeAt) {
    if (platform::injectedFault(platform::Op::StartThread, "")) return;
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        // No second thread: post() runs each job itself.
    }
}

Worker::~Worker() {
    if (!threaded()) return;
    {
        std::lock_guard g(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

Worker::Ticket Worker::post(std::function<void()> job) {
    if (!threaded()) {
        job();
        std::lock_guard g(lock_);
        finished_ = ++posted_;
        return posted_;
    }
    Ticket t;
    bool wake;
    {
        std::lock_guard g(lock_);
        jobs_.push_back(std::move(job));
        t = ++posted_;
        wake = sleeping_ && jobs_.size() >= wakeAt_;
    }
    if (wake) wake_.notify_one();
    return t;
}

void Worker::waitFor(Ticket t) {
    std::unique_lock g(lock_);
    if (finished_ >= t) return;
    urgent_ = true;
    if (sleeping_) wake_.notify_one();
    done_.wait(g, [&] { return finished_ >= t; });
}

void Worker::drain() {
    Ticket last;
    {
        std::lock_guard g(lock_);
        last = posted_;
    }
    waitFor(last);
}

std::uint64_t Worker::backlog() {
    std::lock_guard g(lock_);
    return posted_ - finished_;
}

void Worker::loop() {
    std::unique_lock g(lock_);
    for (;;) {
        if (jobs_.empty()) {
            urgent_ = false;
            sleeping_ = true;
            wake_.wait(g, [&] { return stopping_ || urgent_ || jobs_.size() >= wakeAt_; });
            sleeping_ = false;
            if (jobs_.empty()) return;  // stopping, and nothing left to run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        g.unlock();
        job();
        job = nullptr;
        g.lock();
        ++finished_;
        done_.notify_all();
    }
}

#include "passes/worker.h"
#include "platform/fault.h"

#include <system_error>

Worker::Worker() {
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
    {
        std::lock_guard g(lock_);
        jobs_.push_back(std::move(job));
        t = ++posted_;
    }
    wake_.notify_one();
    return t;
}

void Worker::waitFor(Ticket t) {
    std::unique_lock g(lock_);
    done_.wait(g, [&] { return finished_ >= t; });
}

void Worker::drain() {
    std::unique_lock g(lock_);
    done_.wait(g, [&] { return finished_ >= posted_; });
}

std::uint64_t Worker::backlog() {
    std::lock_guard g(lock_);
    return posted_ - finished_;
}

void Worker::loop() {
    std::unique_lock g(lock_);
    for (;;) {
        wake_.wait(g, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left to run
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

#include "worker.h"

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
    {
        std::lock_guard g(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

Worker::Ticket Worker::post(std::function<void()> job) {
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

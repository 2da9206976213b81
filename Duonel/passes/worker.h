#pragma once
// A second thread for the streaming passes. The pass hands it jobs, which it
// runs one after the other in the order given, and waits for a job by the
// ticket that post() returned. Everything a job touches belongs to the job
// until the pass has waited for it.
//
// A worker does computation (hashing, ciphers, field arithmetic, the random
// source), or the reads or the writes of one share: one worker a share (the
// group pass's readers, the split's writers), so that each file is read or
// written in order, as from a single thread.
//
// When the system will not start another thread (a limit on processes or on
// memory), the worker runs each job at once on the thread that posts it: the
// pass is then as it would be on one thread, only slower.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class Worker {
public:
    // wakeAt: a sleeping worker is woken once that many jobs wait for it, or
    // at once when someone waits for a job. Waking a sleeping thread is a
    // system call that costs the poster more than a short job's hand-over
    // (some ten microseconds on a virtual machine, measured on a whole
    // restore: a tenth of its time), so a pass that posts a job a chunk and
    // waits only for jobs a few chunks old lets them gather.
    explicit Worker(std::size_t wakeAt = 1);
    ~Worker();  // runs what was posted, then ends the thread
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    using Ticket = std::uint64_t;
    Ticket post(std::function<void()> job);
    // Returns once the job with this ticket, and every job before it, has run.
    void waitFor(Ticket t);
    void drain();
    // Jobs posted and not yet finished (the one running included).
    std::uint64_t backlog();
    // Whether the jobs run on a thread of their own.
    bool threaded() const { return thread_.joinable(); }

private:
    void loop();
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>> jobs_;
    Ticket posted_ = 0, finished_ = 0;
    const std::size_t wakeAt_;
    bool sleeping_ = false;  // the thread waits for jobs
    bool urgent_ = false;    // someone waits for a job: run what is there
    bool stopping_ = false;
    std::thread thread_;
};

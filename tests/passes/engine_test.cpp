// The pieces the readers' engine is built of: the grouping of equal streams,
// the worker thread, and the engine's stated preconditions.
#include "passes/group_engine.h"
#include "passes/stream_groups.h"
#include "test_support.h"
#include "passes/worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Three streams of three chunks, each chunk one of two contents: every
// pattern of equality and parting. Each stream's hash must be the SHA-256 of
// its bytes, and its group the first stream equal to it throughout.
TEST(StreamGroups, EveryPatternOfThreeStreamsHashesEachStreamExactly) {
    constexpr std::size_t kStreams = 3, kChunks = 3, kChunkSize = 64;
    Bytes alternatives[kChunks][2];
    for (std::size_t c = 0; c < kChunks; ++c)
        for (std::size_t a = 0; a < 2; ++a) alternatives[c][a] = test_support::pseudoRandomBytes(kChunkSize, 10 * c + a);
    for (unsigned pattern = 0; pattern < (1u << (kStreams * kChunks)); ++pattern) {
        SCOPED_TRACE(pattern);
        const auto pick = [&](std::size_t s, std::size_t c) { return (pattern >> (s * kChunks + c)) & 1u; };
        StreamGroups groups(kStreams);
        Bytes whole[kStreams];
        for (std::size_t c = 0; c < kChunks; ++c) {
            std::array<ConstByteSpan, kStreams> chunks;
            for (std::size_t s = 0; s < kStreams; ++s) {
                chunks[s] = alternatives[c][pick(s, c)];
                whole[s].insert(whole[s].end(), chunks[s].begin(), chunks[s].end());
            }
            groups.update(chunks);
        }
        const std::vector<crypto::Digest> digests = groups.finish();
        for (std::size_t s = 0; s < kStreams; ++s) {
            EXPECT_EQ(digests[s], crypto::sha256(whole[s])) << s;
            std::size_t first = 0;
            while (whole[first] != whole[s]) ++first;
            EXPECT_EQ(groups.group(s), first) << s;
        }
    }
}

TEST(StreamGroups, EmptyStreamsHashAsNoBytes) {
    StreamGroups groups(2);
    const auto digests = groups.finish();
    EXPECT_EQ(digests[0], crypto::sha256({}));
    EXPECT_EQ(digests[1], crypto::sha256({}));
    EXPECT_EQ(groups.group(1), 0u);
}

TEST(Worker, RunsJobsInOrderOnAThreadOfItsOwn) {
    std::vector<int> ran;
    std::thread::id where;
    {
        Worker worker;
        for (int i = 0; i < 100; ++i)
            worker.post([&ran, &where, i] {
                ran.push_back(i);
                where = std::this_thread::get_id();
            });
        // The destructor runs what was posted before the thread ends.
    }
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i) expected[i] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(Worker, WaitingForATicketWaitsForItAndEveryJobBefore) {
    std::mutex lock;
    std::condition_variable opened;
    bool gateOpen = false;
    std::vector<int> ran;
    Worker worker;
    const Worker::Ticket first = worker.post([&] {
        std::unique_lock g(lock);
        opened.wait(g, [&] { return gateOpen; });
        ran.push_back(1);
    });
    const Worker::Ticket second = worker.post([&] {
        std::lock_guard g(lock);
        ran.push_back(2);
    });
    EXPECT_LT(first, second);
    EXPECT_EQ(worker.backlog(), 2u) << "the first job holds the worker, the second waits";
    {
        std::lock_guard g(lock);
        gateOpen = true;
    }
    opened.notify_all();
    worker.waitFor(second);
    EXPECT_EQ(worker.backlog(), 0u);
    std::lock_guard g(lock);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

#ifndef _WIN32
// A call the engine's contract rules out stops the program loudly instead of
// reading a share that is not there.
TEST(GroupEngineDeathTest, BrokenPreconditionsStopLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto engineWithKeysOneAndTwo = [] {
        shares::Found found(share_set::kDefaultShape.shares);
        found.keys[0] = shares::KeyShare{SecureBytes(512, 1), 0600};
        // Both end with x-coordinate 1: the pair cannot be combined.
        found.keys[1] = shares::KeyShare{SecureBytes(512, 1), 0600};
        return GroupEngine::forVerification(std::move(found), share_set::groupsOf(share_set::kDefaultShape));
    };
    EXPECT_DEATH(engineWithKeysOneAndTwo().keyGroup(1), "without all of its shares");
    EXPECT_DEATH(engineWithKeysOneAndTwo().combination(0, 0), "not ready");
}
#endif

}  // namespace

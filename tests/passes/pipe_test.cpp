// The bounded pipe from a sink to a source: alone, with a writer and a reader
// on threads of their own; then between the two passes it exists for, a
// restore's opening writing the plaintext that a split reads, both running
// at once.
#include "core/shamir.h"
#include "crypto/crypto.h"
#include "passes/group_engine.h"
#include "passes/pipe.h"
#include "passes/split_pass.h"
#include "platform/files.h"
#include "share_fixture.h"
#include "shareset/set_finder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

namespace fs = std::filesystem;
using test_support::CapturedLog;
using test_support::readFile;
using test_support::ScratchDir;

// Writes `data` into the sink in pieces of `piece` bytes.
void writeInPieces(Sink& sink, ConstByteSpan data, std::size_t piece) {
    for (std::size_t at = 0; at < data.size(); at += piece) sink.write(data.subspan(at, std::min(piece, data.size() - at)));
}

// Reads the source to its end in reads of `piece` bytes.
Result<Bytes> readInPieces(Source& source, std::size_t piece) {
    Bytes all, buf(piece);
    for (;;) {
        auto got = source.read(buf);
        if (!got) return fail(got.error());
        all.insert(all.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(*got));
        if (*got < piece) return all;
    }
}

// Polls until `done` holds; false after a few seconds (a thread that never
// gets there is a fault the test reports, not a hang).
template <class Done>
bool eventually(Done done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Writers and readers of every size about the pipe's: each side waits at a
// full pipe and at an empty one many times over, and the bytes come out as
// they went in, ending where the writer committed.
TEST(Pipe, CarriesAStreamWholeWhateverTheSizesOfItsWritesAndReads) {
    struct Case {
        std::size_t capacity, write, read, size;
    };
    for (const Case c : {Case{1, 1, 1, 300}, Case{7, 3, 11, 1000}, Case{7, 11, 3, 1000}, Case{64, 64, 64, 64 * 40},
                         Case{100, 333, 17, 10'000}, Case{4096, 1, 4096, 5000}, Case{16, 5, 5, 0}}) {
        SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", writes " << c.write << ", reads "
                                          << c.read << ", " << c.size << " bytes");
        const Bytes data = test_support::pseudoRandomBytes(c.size, c.capacity + c.write);
        Pipe pipe = Pipe::make(c.capacity, c.size);
        EXPECT_EQ(pipe.source->size(), std::optional<std::uint64_t>(c.size));
        std::thread writer([&] {
            writeInPieces(*pipe.sink, data, c.write);
            EXPECT_TRUE(pipe.sink->commit());
        });
        const Result<Bytes> got = readInPieces(*pipe.source, c.read);
        writer.join();
        ASSERT_TRUE(got) << got.error().text;
        EXPECT_TRUE(*got == data);
        EXPECT_TRUE(pipe.source->finish());
    }
}

// The pipe holds no more than its capacity: a writer ahead of its reader
// waits with the pipe full, and goes on as the reader takes bytes out.
TEST(Pipe, AWriterAheadOfItsReaderWaitsWithThePipeFull) {
    constexpr std::size_t kCapacity = 1000;
    const Bytes data = test_support::pseudoRandomBytes(10 * kCapacity, 3);
    Pipe pipe = Pipe::make(kCapacity);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        pipe.sink->write(data);
        written = true;
        EXPECT_TRUE(pipe.sink->commit());
    });
    ASSERT_TRUE(eventually([&] { return pipe.source->held() == kCapacity; }));
    EXPECT_FALSE(written) << "ten times the pipe's room cannot have gone into it";
    Bytes first(kCapacity / 2);
    ASSERT_TRUE(pipe.source->read(first));
    EXPECT_TRUE(eventually([&] { return pipe.source->held() == kCapacity; })) << "the writer fills what was read";
    const Result<Bytes> rest = readInPieces(*pipe.source, 777);
    writer.join();
    ASSERT_TRUE(rest);
    first.insert(first.end(), rest->begin(), rest->end());
    EXPECT_TRUE(first == data);
}

// Either side's end reaches the other, whichever of them waits: a stream the
// writer does not commit fails the reader (bytes still in the pipe are not
// given out as if it were whole), a reader that closes fails the writer.
TEST(Pipe, EitherSidesEndReachesTheOtherWhileItWaits) {
    const Bytes data = test_support::pseudoRandomBytes(5000, 4);
    {
        SCOPED_TRACE("the writer discards the stream while the reader waits for more");
        Pipe pipe = Pipe::make(100);
        std::thread writer([&] {
            pipe.sink->write(ConstByteSpan(data).first(150));
            pipe.sink->discard();
        });
        const Result<Bytes> got = readInPieces(*pipe.source, 64);
        writer.join();
        EXPECT_FALSE(got);
        EXPECT_FALSE(pipe.source->finish());
    }
    {
        SCOPED_TRACE("the writer is gone without committing, with bytes in the pipe");
        Pipe pipe = Pipe::make(100);
        pipe.sink->write(ConstByteSpan(data).first(50));
        pipe.sink.reset();
        Bytes buf(10);
        EXPECT_FALSE(pipe.source->read(buf));
    }
    {
        SCOPED_TRACE("the reader closes while the writer waits at a full pipe");
        Pipe pipe = Pipe::make(100);
        std::thread writer([&] { pipe.sink->write(data); });
        ASSERT_TRUE(eventually([&] { return pipe.source->held() == 100; }));
        EXPECT_FALSE(pipe.sink->abandoned());
        pipe.source->close();
        writer.join();
        EXPECT_TRUE(pipe.sink->abandoned());
        ASSERT_TRUE(pipe.sink->error());
        pipe.sink->write(data);  // passed over, at once
        EXPECT_FALSE(pipe.sink->commit());
    }
}

// A source that fails part way, as a split's reading side fails.
class FailingAfter : public Source {
public:
    FailingAfter(Source& inner, std::uint64_t bytes) : inner_(inner), left_(bytes) {}
    Result<std::size_t> read(ByteSpan buf) override {
        if (left_ < buf.size()) return fail("the reading side failed");
        left_ -= buf.size();
        return inner_.read(buf);
    }
    std::optional<std::uint64_t> size() const override { return inner_.size(); }
    Status finish() override { return inner_.finish(); }
    void close() override { inner_.close(); }

private:
    Source& inner_;
    std::uint64_t left_;
};

// The two passes the pipe joins, at once: a restore's opening of the set of
// `name` writes its plaintext into the pipe (a small one, so that each side
// waits on the other all along), a split of it into a new set "renewed"
// reads it. The restore's thread commits the stream when its combination
// passed, and otherwise has the engine drop what it wrote (a pass that did
// not complete has dropped it already). Returns the split's outcome and the
// restore's combination.
struct Joined {
    split_pass::Outcome split;
    GroupEngine::Combination::Outcome restore;
};
Joined restoreIntoSplit(const std::string& name, const share_set::ShareSet& renewed, std::uint64_t failAfter = 0) {
    const auto set = share_folders::setNamedBy(share_set::ShareSet::ofFile(name).folder(1));
    if (!set) ADD_FAILURE() << "no set";
    shares::Found found(set->shares());
    share_folders::readKeyShares(*set, found);
    share_folders::readFileShares(*set, found);
    const std::uint64_t size = found.files[0]->size - shamir::ShareOverhead - crypto::kTagSize;
    Pipe pipe = Pipe::make(10'000, size);
    std::unique_ptr<Sink> sink = std::move(pipe.sink);
    GroupEngine engine = GroupEngine::forRestore(std::move(found), set->groups(), [&](unsigned) {
        if (!sink) ADD_FAILURE() << "a second attempt: the stream goes into the pipe once";
        return Result<std::unique_ptr<Sink>>(std::move(sink));
    });
    auto restore = std::async(std::launch::async, [&] {
        if (engine.keyGroup(0).outcome != GroupEngine::KeyGroup::Outcome::Ready) ADD_FAILURE() << "key group";
        const GroupEngine::Combination c = engine.combination(0, 0);
        if (c.outcome == GroupEngine::Combination::Outcome::Passed)
            (void)c.output->commit();
        else
            engine.dropOutputs();
        return c.outcome;
    });
    split_pass::Outcome split(renewed.shares());
    if (failAfter) {
        FailingAfter failing(*pipe.source, failAfter);
        split = split_pass::run(failing, renewed, 0600);
    } else {
        split = split_pass::run(*pipe.source, renewed, 0600);
    }
    return {std::move(split), restore.get()};
}

TEST(Pipe, JoinsARestoreToASplitRunningAtOnce) {
    ScratchDir dir;
    CapturedLog log;
    const Bytes original = test_support::pseudoRandomBytes(3 * (1 << 20) + 12345, 5);
    fixture::splitFile("old.bin", original);
    const share_set::ShareSet renewed = share_set::ShareSet::ofFile("new.bin");
    for (int n = 1; n <= renewed.shares(); ++n) fs::create_directory(renewed.folder(n));
    {
        SCOPED_TRACE("a whole stream: the new shares give back the file");
        Joined j = restoreIntoSplit("old.bin", renewed);
        EXPECT_EQ(j.restore, GroupEngine::Combination::Outcome::Passed);
        ASSERT_FALSE(j.split.readError) << j.split.readError->text;
        ASSERT_FALSE(j.split.cryptoFailed() || j.split.decryptError || j.split.splitError || j.split.stopped);
        EXPECT_EQ(j.split.plainSize, original.size());
        EXPECT_EQ(j.split.Hash, crypto::sha256(original));
        for (auto& share : j.split.fileShares) ASSERT_TRUE(share.commit());
        auto sealed = shamir::Combine({readFile(renewed.filePath(3)), readFile(renewed.filePath(1))});
        ASSERT_TRUE(sealed);
        auto plain = crypto::open(j.split.AesKey, j.split.nonce, *sealed);
        ASSERT_TRUE(plain);
        EXPECT_TRUE(*plain == original);
        for (int n = 1; n <= renewed.shares(); ++n) fs::remove(renewed.filePath(n));
    }
    {
        SCOPED_TRACE("the restore's verdict fails at the end: the split fails, nothing is staged");
        const std::string damaged = share_set::ShareSet::ofFile("old.bin").filePath(1);
        test_support::flipByte(damaged, 2 * (1 << 20));
        Joined j = restoreIntoSplit("old.bin", renewed);
        EXPECT_EQ(j.restore, GroupEngine::Combination::Outcome::EncryptedHashMismatch);
        ASSERT_TRUE(j.split.readError);
        test_support::flipByte(damaged, 2 * (1 << 20));
    }
    {
        SCOPED_TRACE("the split's side fails part way: the restore's pass ends, not at the end of its shares");
        Joined j = restoreIntoSplit("old.bin", renewed, 1 << 20);
        EXPECT_EQ(j.restore, GroupEngine::Combination::Outcome::SinkAbandoned);
        ASSERT_TRUE(j.split.readError);
        EXPECT_EQ(j.split.readError->text, "the reading side failed");
    }
    for (int n = 1; n <= renewed.shares(); ++n) EXPECT_TRUE(fs::is_empty(renewed.folder(n))) << n;
}

}  // namespace

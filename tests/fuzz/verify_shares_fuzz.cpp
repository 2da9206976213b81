// The post-split verification (CombineAndVerifySplittedFiles) on arbitrary
// share files, handed the share set as the split hands it. Input: a share
// set's layout.
//
// Checked against the whole-buffer reference path: the verification passes
// exactly when every one of the nine combinations really restores the file;
// it ends the tool (exit code 1) exactly when a key pair cannot be combined;
// it never changes the folder.
#include "fuzz_support.h"
#include "stages/stages.h"
#include "shareset/key_record.h"
#include "shareset/share_set.h"

namespace {

enum class Outcome { Passed, Failed, Fatal };

const char* nameOf(Outcome o) { return o == Outcome::Passed ? "passed" : o == Outcome::Failed ? "failed" : "fatal"; }

// The verification's verdict, worked out over whole buffers in its order.
Outcome expectedOutcome(const share_set::ShareSet& set) {
    std::array<Bytes, fuzz::kShares + 1> keys, files;  // by share number
    for (int n = 1; n <= fuzz::kShares; ++n) {
        auto k = fuzz::readRegular(fuzz::pathOf(set.keyPath(n)), share_set::kMaxKeyShareSize);
        if (!k) return Outcome::Failed;
        keys[n] = std::move(*k);
    }
    for (int n = 1; n <= fuzz::kShares; ++n) {
        auto f = fuzz::readRegular(fuzz::pathOf(set.filePath(n)), UINT64_MAX);
        if (!f) return Outcome::Failed;
        files[n] = std::move(*f);
    }
    for (auto [a, b] : fuzz::kPairs) {
        auto rec = fuzz::combineRecord(keys[a], keys[b]);
        if (!rec) return Outcome::Fatal;
        if (rec->tooShort()) return Outcome::Failed;
        for (auto [c, d] : fuzz::kPairs)
            if (!fuzz::tryPair(*rec, files[c], files[d]).passes()) return Outcome::Failed;
    }
    return Outcome::Passed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::initOnce();
    fuzz::Reader r(data, size);
    const fuzz::Layout layout = fuzz::readLayout(r);

    auto& scratch = fuzz::Scratch::get();
    scratch.reset();
    fuzz::materialise(layout);
    const auto set = share_set::ShareSet::ofFile(layout.name);

    const Outcome expected = expectedOutcome(set);
    const fuzz::Picture before = fuzz::picture(scratch.path());
    Outcome got = Outcome::Failed;
    {
        fuzz::LogCapture log;
        try {
            got = CombineAndVerifySplittedFiles(set) ? Outcome::Passed : Outcome::Failed;
        } catch (const fuzz::FatalExit& e) {
            FUZZ_CHECK(e.code == 1, std::to_string(e.code));
            got = Outcome::Fatal;
        }
        log.checkWellFormed();
        if (got == Outcome::Passed) FUZZ_CHECK(log.lastMessage() == "\tGreat!\n", log.lastMessage());
    }
    FUZZ_CHECK(got == expected, std::string("verification ") + nameOf(got) + ", expected " + nameOf(expected) +
                                    " for '" + layout.name + "'");
    const fuzz::Picture after = fuzz::picture(scratch.path());
    FUZZ_CHECK(before == after, fuzz::describeDifference(before, after));
    return 0;
}

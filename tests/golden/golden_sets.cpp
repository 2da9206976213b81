#include "golden_sets.h"
#include "platform/fault.h"
#include "share_fixture.h"
#include "test_support.h"

#include <cstdlib>
#include <memory>
#include <random>

namespace golden {

namespace {

// The case's draws as one stream of bytes, however the draws cut it.
class SeededDraws {
public:
    explicit SeededDraws(std::uint64_t seed) : generator_(seed) {}
    void fill(std::span<std::uint8_t> data) {
        for (std::uint8_t& b : data) {
            if (left_ == 0) word_ = generator_(), left_ = 8;
            b = static_cast<std::uint8_t>(word_);
            word_ >>= 8;
            --left_;
        }
    }

private:
    std::mt19937_64 generator_;  // the same sequence in every build (the standard fixes it)
    std::uint64_t word_ = 0;
    int left_ = 0;
};

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace

const std::vector<Case>& cases() {
    // The large file spans four of the passes' read blocks of 512 KiB
    // (kReadBlockSize when the sets were made), the last one partial, and
    // ends inside a chunk. Its size is written here, not derived, so that a
    // change of the block size leaves the set as it is.
    static const std::vector<Case> all = {
        {"empty", "empty", {}, 101},
        {"one-byte", "one.bin", {0x5A}, 102},
        {"blocks", "blocks.bin", test_support::pseudoRandomBytes(3 * 512 * 1024 + 1000, 20250103), 103},
        {"dots", "report.v2.pdf", test_support::pseudoRandomBytes(1234, 20250104), 104},
        {"underscore", "my_notes.txt", text("Notes for Monday:\n- call the bank\n- renew the passport\n"), 105},
    };
    return all;
}

void remake(const Case& c) {
    test_support::writeFile(test_support::u8path(c.fileName), c.content);
    auto draws = std::make_shared<SeededDraws>(c.drawSeed);
    test_support::RandomGuard seeded([draws](std::span<std::uint8_t> data) { draws->fill(data); });
    test_support::FaultGuard oneThread(test_support::failOn(platform::Op::StartThread, ""));
    const fixture::ToolRun r = fixture::runTool("SPLIT", c.fileName);
    ASSERT_EQ(r.exitCode, 0) << fixture::dump(r);
}

std::string writeFolder() {
    const char* w = std::getenv("TESSARON_GOLDEN_WRITE");
    return w && *w ? std::string(w) : std::string();
}

fs::path committed(const Case& c) {
    if (const std::string w = writeFolder(); !w.empty()) return test_support::u8path(w) / c.id;
    return test_support::sourcePath("tests/golden/sets/" + c.id);
}

}  // namespace golden

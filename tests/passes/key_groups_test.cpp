// The key groups on their own: what combining each group comes to, and the
// sharing of one cipher between the groups that give one key and nonce, so
// that a stream they open alike is opened once.
#include "core/shamir.h"
#include "passes/key_groups.h"
#include "shareset/shape.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using O = KeyGroupVerdict::Outcome;

// The key shares of a record (the default shape's three), as a reader holds
// them, each with its permission bits.
std::vector<std::optional<shares::KeyShare>> keySharesOf(ConstByteSpan record, std::array<unsigned, 3> perms) {
    auto split = shamir::Split(record, 3, 2);
    if (!split) ADD_FAILURE() << split.error().text;
    std::vector<std::optional<shares::KeyShare>> keys(3);
    for (std::size_t i = 0; i < 3; ++i) keys[i] = shares::KeyShare{std::move((*split)[i]), perms[i]};
    return keys;
}

Bytes aRecord(std::uint64_t seed) { return test_support::pseudoRandomBytes(share_set::record::kSize, seed); }

TEST(KeyGroups, GroupsOfOneRecordShareOneCipherAndAForeignShareGetsItsOwn) {
    const auto groups = share_set::groupsOf(share_set::kDefaultShape);
    {
        SCOPED_TRACE("three shares of one record");
        KeyGroups keys(keySharesOf(aRecord(1), {0644, 0640, 0600}), groups);
        for (int g = 0; g < 3; ++g) {
            ASSERT_TRUE(keys.present(g));
            ASSERT_EQ(keys.verdict(g).outcome, O::Ready) << g;
            EXPECT_EQ(keys.verdict(g).recordSize, share_set::record::kSize);
            EXPECT_EQ(keys.keyId(g), 0) << "the first group with this key and nonce";
            EXPECT_EQ(&keys.cipher(g), &keys.cipher(0));
        }
        // What every share of the group lets read.
        EXPECT_EQ(keys.permissions(0), 0640u);
        EXPECT_EQ(keys.permissions(1), 0600u);
        EXPECT_EQ(keys.permissions(2), 0600u);
    }
    {
        SCOPED_TRACE("share 3 of another record");
        auto mixed = keySharesOf(aRecord(1), {0600, 0600, 0600});
        mixed[2] = keySharesOf(aRecord(2), {0600, 0600, 0600})[2];
        KeyGroups keys(std::move(mixed), groups);
        ASSERT_EQ(keys.verdict(0).outcome, O::Ready);
        ASSERT_EQ(keys.verdict(1).outcome, O::Ready);
        ASSERT_EQ(keys.verdict(2).outcome, O::Ready);
        // Shares 1 and 2 give the record; shares 2 and 3, and 3 and 1, each
        // give a different mix of the two: three keys.
        EXPECT_EQ(keys.keyId(0), 0);
        EXPECT_EQ(keys.keyId(1), 1);
        EXPECT_EQ(keys.keyId(2), 2);
        EXPECT_NE(&keys.cipher(1), &keys.cipher(0));
    }
}

TEST(KeyGroups, AGroupThatCannotBeUsedSaysWhy) {
    const auto groups = share_set::groupsOf(share_set::kDefaultShape);
    {
        SCOPED_TRACE("a record too short to hold a key, a nonce and two hashes");
        KeyGroups keys(keySharesOf(test_support::pseudoRandomBytes(50, 3), {0600, 0600, 0600}), groups);
        EXPECT_EQ(keys.verdict(0).outcome, O::TooShort);
        EXPECT_EQ(keys.verdict(0).recordSize, 50u);
    }
    {
        SCOPED_TRACE("two shares with one x-coordinate, and a share missing");
        auto same = keySharesOf(aRecord(4), {0600, 0600, 0600});
        same[1] = same[0];
        same[2].reset();
        KeyGroups keys(std::move(same), groups);
        EXPECT_EQ(keys.verdict(0).outcome, O::CannotCombine);
        EXPECT_TRUE(keys.verdict(0).error);
        EXPECT_FALSE(keys.present(1));
        EXPECT_FALSE(keys.present(2));
    }
}

}  // namespace

#include "field/gf256.h"
#include "core/shamir.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using shamir::Combine;
using shamir::Split;

std::vector<SecureBytes> pick(const std::vector<SecureBytes>& shares, std::initializer_list<int> which) {
    std::vector<SecureBytes> out;
    for (int i : which) out.push_back(shares[static_cast<std::size_t>(i)]);
    return out;
}

TEST(Sharing, EverySubsetOfTwoOrThreeRestoresTheSecret) {
    const std::uint64_t seed = test_support::testSeed();
    for (std::size_t length : {std::size_t{1}, std::size_t{511}, std::size_t{200000}}) {
        SCOPED_TRACE(length);
        const Bytes secret = test_support::pseudoRandomBytes(length, seed + length);
        auto shares = Split(secret, 3, 2);
        ASSERT_TRUE(shares) << shares.error().text;
        ASSERT_EQ(shares->size(), 3u);
        std::set<std::uint8_t> xs;
        for (const SecureBytes& s : *shares) {
            ASSERT_EQ(s.size(), length + shamir::ShareOverhead);
            EXPECT_NE(s.back(), 0);
            xs.insert(s.back());
        }
        EXPECT_EQ(xs.size(), 3u) << "x-coordinates must be distinct";
        for (auto subset : {std::vector{0, 1}, std::vector{1, 0}, std::vector{1, 2}, std::vector{2, 1},
                            std::vector{0, 2}, std::vector{2, 0}, std::vector{0, 1, 2}, std::vector{2, 0, 1}}) {
            std::vector<SecureBytes> parts;
            for (int i : subset) parts.push_back((*shares)[static_cast<std::size_t>(i)]);
            auto back = Combine(parts);
            ASSERT_TRUE(back) << back.error().text;
            EXPECT_EQ(*back, secret);
        }
    }
}

TEST(Sharing, HigherThresholdsNeedThatManyShares) {
    const Bytes secret = test_support::pseudoRandomBytes(1000, 7);
    auto shares = Split(secret, 5, 3);
    ASSERT_TRUE(shares);
    EXPECT_EQ(*Combine(pick(*shares, {0, 2, 4})), secret);
    EXPECT_EQ(*Combine(pick(*shares, {4, 1, 3})), secret);
    EXPECT_NE(*Combine(pick(*shares, {0, 1})), secret);
}

TEST(Sharing, TwoHundredFiftyFiveSharesUseEveryXCoordinateOnce) {
    auto shares = Split(Bytes{42}, 255, 255);
    ASSERT_TRUE(shares);
    std::set<std::uint8_t> xs;
    for (const SecureBytes& s : *shares) xs.insert(s.back());
    EXPECT_EQ(xs.size(), 255u);
    EXPECT_EQ(*xs.begin(), 1);
    EXPECT_EQ(*xs.rbegin(), 255);
}

TEST(Sharing, TwoSplitsOfOneSecretDiffer) {
    const Bytes secret = test_support::pseudoRandomBytes(64, 1);
    auto a = Split(secret, 3, 2), b = Split(secret, 3, 2);
    ASSERT_TRUE(a && b);
    // Even with equal x-coordinates the fresh coefficients differ.
    for (int k = 0; k < 3; ++k) EXPECT_NE((*a)[k], (*b)[k]);
}

TEST(Sharing, SplitValidatesInOrder) {
    struct Case {
        std::size_t secretSize;
        int parts, threshold;
        const char* error;
    } cases[] = {
        {4, 256, 2, "parts cannot exceed 255"},
        {4, 2, 3, "parts cannot be less than threshold"},
        {4, 1, 1, "threshold must be at least 2"},
        {0, 2, 3, "parts cannot be less than threshold"},
        {0, 3, 2, "cannot split an empty secret"},
        {4, 300, 300, "parts cannot exceed 255"},
    };
    for (const Case& c : cases) {
        auto r = Split(Bytes(c.secretSize, 9), c.parts, c.threshold);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text, c.error) << c.parts << "/" << c.threshold;
    }
}

// The x-coordinates are drawn first, then the coefficients: a source that
// fails at either gives no shares, and says which.
TEST(Sharing, AFailingRandomSourceGivesNoShares) {
    for (const auto& [failing, error] : {std::pair{1, "failed to generate x-coordinates: entropy pool is empty"},
                                         std::pair{2, "failed to generate polynomial: entropy pool is empty"}}) {
        int requests = 0;
        auto r = Split(Bytes(10, 1), 3, 2, [&, failing = failing](ByteSpan b) -> Status {
            if (++requests == failing) return fail("entropy pool is empty");
            std::ranges::fill(b, std::uint8_t{7});
            return {};
        });
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text, error);
    }
}

TEST(Sharing, CombineValidatesInOrder) {
    struct Case {
        std::vector<Bytes> parts;
        const char* error;
    } cases[] = {
        {{Bytes{1, 2}}, "less than two parts cannot be used to reconstruct the secret"},
        {{}, "less than two parts cannot be used to reconstruct the secret"},
        {{Bytes{1}, Bytes{1, 2, 3, 4, 5}}, "parts must be at least two bytes"},
        {{Bytes{1, 2, 3, 4, 5}, Bytes{1}}, "all parts must be the same length"},
        {{Bytes{1, 7}, Bytes{2, 7}}, "duplicate part detected"},
        {{Bytes{1, 7}, Bytes{2, 8}, Bytes{3, 7}}, "duplicate part detected"},
    };
    for (const Case& c : cases) {
        auto r = Combine(c.parts);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text, c.error);
    }
    auto minimal = Combine({Bytes{5, 1}, Bytes{6, 2}});
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->size(), 1u);
}

TEST(Sharing, PolynomialHelpers) {
    auto [p, err] = shamir::makePolynomial(0x42, 3);
    ASSERT_FALSE(err);
    ASSERT_EQ(p.coefficients.size(), 4u);
    EXPECT_EQ(p.evaluate(0), 0x42);
    // Interpolating through points of the polynomial gives it back anywhere.
    const Bytes xs{3, 9, 77, 200};
    Bytes ys;
    for (std::uint8_t x : xs) ys.push_back(p.evaluate(x));
    EXPECT_EQ(shamir::interpolatePolynomial(xs, ys, 0), 0x42);
    EXPECT_EQ(shamir::interpolatePolynomial(xs, ys, 77), p.evaluate(77));
    EXPECT_EQ(shamir::interpolatePolynomial(xs, ys, 150), p.evaluate(150));
}

// The chunked splitter and combiner give the same shares as one call would
// have, however the secret is cut.
TEST(Sharing, ChunkedCombineEqualsInterpolation) {
    const Bytes secret = test_support::pseudoRandomBytes(5000, 3);
    auto shares = Split(secret, 3, 2);
    ASSERT_TRUE(shares);
    const Bytes xs{(*shares)[0].back(), (*shares)[2].back()};
    shamir::Combiner combiner(xs);
    Bytes out(secret.size());
    for (std::size_t at = 0, step = 1; at < secret.size(); at += step, step = step * 3 + 1) {
        const std::size_t n = std::min(step, secret.size() - at);
        std::array<ConstByteSpan, 2> ys{ConstByteSpan((*shares)[0]).subspan(at, n),
                                        ConstByteSpan((*shares)[2]).subspan(at, n)};
        combiner.combineChunk(ys, ByteSpan(out).subspan(at, n));
    }
    EXPECT_EQ(out, secret);
    for (std::size_t i = 0; i < 50; ++i) {
        const Bytes y{(*shares)[0][i], (*shares)[2][i]};
        EXPECT_EQ(shamir::interpolatePolynomial(xs, y, 0), secret[i]);
    }
}

// A combiner evaluated at another x-coordinate gives the share a split would
// have given there: from shares 1 and 3 it rebuilds share 2 exactly, and at a
// fresh x a share that restores the secret with either of the other two.
TEST(Sharing, CombiningAtAnXCoordinateRebuildsThatShare) {
    const Bytes secret = test_support::pseudoRandomBytes(3000, 17);
    auto shares = Split(secret, 3, 2);
    ASSERT_TRUE(shares);
    const SecureBytes& a = (*shares)[0];
    const SecureBytes& c = (*shares)[2];
    const Bytes xs{a.back(), c.back()};
    const auto rebuild = [&](std::uint8_t at) {
        SecureBytes out(secret.size() + 1);
        std::array<ConstByteSpan, 2> ys{ConstByteSpan(a).first(secret.size()), ConstByteSpan(c).first(secret.size())};
        shamir::Combiner(xs, at).combineChunk(ys, ByteSpan(out).first(secret.size()));
        out.back() = at;
        return out;
    };
    EXPECT_TRUE(std::ranges::equal(rebuild((*shares)[1].back()), (*shares)[1]));
    std::uint8_t fresh = 1;
    while (fresh == a.back() || fresh == c.back() || fresh == (*shares)[1].back()) ++fresh;
    const SecureBytes made = rebuild(fresh);
    for (const SecureBytes* other : std::initializer_list<const SecureBytes*>{&a, &c, &(*shares)[1]}) {
        auto back = Combine({ConstByteSpan(made), ConstByteSpan(*other)});
        ASSERT_TRUE(back) << back.error().text;
        EXPECT_EQ(*back, secret);
    }
}

}  // namespace

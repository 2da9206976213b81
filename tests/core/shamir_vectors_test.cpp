// The sharing against known answers from a reference of its own
// (tests/support/sharing_reference.py, which shares nothing with the core or
// the field): shares made with given coefficients, k of n for k from 2 to 5
// and n up to 7, and with 255 shares; combinations of exactly k shares, of
// more, of one too few, and at other x-coordinates. Every case runs with
// every field kernel this processor offers.
#include "core/shamir.h"
#include "field/gf256.h"
#include "field/gf256_kernels.h"
#include "test_support.h"
#include "vector_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using test_support::VectorCase;

std::vector<VectorCase> casesOf(const std::string& kind) { return test_support::casesOf("tests/core/vectors/shamir.txt", kind); }

std::vector<Bytes> sharesFrom(const VectorCase& c, std::size_t first) {
    std::vector<Bytes> out;
    for (std::size_t i = first; i < c.fields.size(); ++i) out.push_back(c.bytes(i));
    return out;
}

// Runs `check` with each kernel in turn, then puts back the one in use.
void withEveryKernel(const std::function<void()>& check) {
    const gf256::Kernel* kernels[8];
    const std::size_t count = gf256::availableKernels(kernels, 8);
    const std::string inUse(gf256::kernelName());
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(kernels[i]->name);
        gf256::useKernel(*kernels[i]);
        check();
    }
    for (std::size_t i = 0; i < count; ++i)
        if (inUse == kernels[i]->name) gf256::useKernel(*kernels[i]);
}

// A splitter of 255 shares has every x-coordinate once, so its shares give
// each byte's polynomial everywhere: the case's shares, at their own
// x-coordinates, must be among them.
void checkSplit(const VectorCase& c) {
    SCOPED_TRACE(c.where());
    const int k = std::stoi(c.fields.at(0));
    const Bytes secret = c.bytes(1), coefficients = c.bytes(2);
    const std::vector<Bytes> expected = sharesFrom(c, 3);
    const std::size_t n = secret.size();
    ASSERT_GE(expected.size(), static_cast<std::size_t>(k));
    auto splitter = shamir::Splitter::create(255, k);
    ASSERT_TRUE(splitter) << splitter.error().text;
    ASSERT_EQ(coefficients.size(), splitter->coefficientCount(n));
    std::vector<Bytes> made(255, Bytes(n));
    std::vector<ByteSpan> spans(made.begin(), made.end());
    splitter->splitWith(secret, coefficients, spans);
    // made[shareAt[x]] is the share at x; 255 marks an x not seen.
    std::array<std::size_t, 256> shareAt;
    shareAt.fill(255);
    for (int i = 0; i < 255; ++i) shareAt[splitter->xCoordinate(i)] = static_cast<std::size_t>(i);
    for (const Bytes& share : expected) {
        ASSERT_EQ(share.size(), n + shamir::ShareOverhead);
        const std::uint8_t x = share.back();
        ASSERT_NE(shareAt[x], 255u) << "no share at x = " << int{x};
        const Bytes& got = made[shareAt[x]];
        EXPECT_TRUE(std::equal(got.begin(), got.end(), share.begin())) << "share at x = " << int{x};
        // Each byte's polynomial on its own gives the same values.
        for (std::size_t i = 0; i < n; ++i) {
            shamir::polynomial p;
            p.coefficients.push_back(secret[i]);
            for (std::size_t row = 0; row + 1 < static_cast<std::size_t>(k); ++row)
                p.coefficients.push_back(coefficients[row * n + i]);
            ASSERT_EQ(p.evaluate(x), share[i]) << "byte " << i << " at x = " << int{x};
        }
    }
}

void checkCombine(const VectorCase& c) {
    SCOPED_TRACE(c.where());
    const std::uint8_t at = c.byte(0);
    const Bytes result = c.bytes(1);
    const std::vector<Bytes> shares = sharesFrom(c, 2);
    ASSERT_GE(shares.size(), 2u);
    const std::size_t n = result.size();
    Bytes xs;
    std::vector<ConstByteSpan> ys;
    for (const Bytes& s : shares) {
        ASSERT_EQ(s.size(), n + shamir::ShareOverhead);
        xs.push_back(s.back());
        ys.push_back(ConstByteSpan(s).first(n));
    }
    Bytes out(n);
    shamir::Combiner(xs, at).combineChunk(ys, out);
    EXPECT_EQ(out, result) << "Combiner at " << int{at};
    if (at == 0) {
        auto whole = shamir::Combine(shares);
        ASSERT_TRUE(whole) << whole.error().text;
        EXPECT_TRUE(*whole == result) << "Combine";
    }
    for (std::size_t i = 0; i < n; ++i) {
        Bytes y;
        for (const ConstByteSpan s : ys) y.push_back(s[i]);
        ASSERT_EQ(shamir::interpolatePolynomial(xs, y, at), result[i]) << "interpolation of byte " << i;
    }
}

TEST(SharingVectors, SplitWithGivenCoefficientsGivesTheKnownShares) {
    const std::vector<VectorCase> cases = casesOf("split");
    withEveryKernel([&] {
        for (const VectorCase& c : cases) checkSplit(c);
    });
}

TEST(SharingVectors, CombiningGivesTheKnownValues) {
    const std::vector<VectorCase> cases = casesOf("combine");
    withEveryKernel([&] {
        for (const VectorCase& c : cases) checkCombine(c);
    });
}

}  // namespace

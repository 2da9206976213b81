// The field against known answers from a reference of its own
// (tests/support/sharing_reference.py, which shares nothing with the field's
// code): products and quotients, the whole product and quotient tables by
// their hashes, the powers of the tables' generator, and every bulk kernel
// this processor offers, at lengths on both sides of each vector width.
#include "crypto/crypto.h"
#include "field/gf256.h"
#include "field/gf256_kernels.h"
#include "test_support.h"
#include "vector_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using test_support::VectorCase;

std::vector<VectorCase> casesOf(const std::string& kind) { return test_support::casesOf("tests/field/vectors/gf256.txt", kind); }

TEST(FieldVectors, ProductsAndQuotients) {
    for (const VectorCase& c : casesOf("mul"))
        EXPECT_EQ(gf256::mult(c.byte(0), c.byte(1)), c.byte(2)) << c.where();
    for (const VectorCase& c : casesOf("div"))
        EXPECT_EQ(gf256::div(c.byte(0), c.byte(1)), c.byte(2)) << c.where();
}

TEST(FieldVectors, WholeTablesAndTheGeneratorsPowers) {
    Bytes products, quotients;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            const auto x = static_cast<std::uint8_t>(a), y = static_cast<std::uint8_t>(b);
            products.push_back(gf256::mult(x, y));
            if (b != 0) quotients.push_back(gf256::div(x, y));
        }
    }
    for (const VectorCase& c : casesOf("mul-table")) EXPECT_EQ(toHex(crypto::sha256(products)), c.fields.at(0)) << c.where();
    for (const VectorCase& c : casesOf("div-table")) EXPECT_EQ(toHex(crypto::sha256(quotients)), c.fields.at(0)) << c.where();
    for (const VectorCase& c : casesOf("powers")) {
        // The tables are built on this generator (gf256.h): each power is
        // both the table's entry and the product of the one before.
        const std::uint8_t g = c.byte(0);
        const Bytes powers = c.bytes(1);
        ASSERT_EQ(powers.size(), 256u) << c.where();
        std::uint8_t p = 1;
        for (std::size_t e = 0; e < powers.size(); ++e) {
            EXPECT_EQ(gf256::expTable[e], powers[e]) << c.where() << ": " << int{g} << "^" << e;
            EXPECT_EQ(p, powers[e]) << c.where() << ": " << int{g} << "^" << e << " by products";
            p = gf256::mult(p, g);
        }
    }
}

// The bytes around the span a kernel writes stay as they were.
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kSlack = 70;

bool guardsHold(const Bytes& buf, std::size_t from, std::size_t to) {
    return std::all_of(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(from), [](auto b) { return b == kGuard; }) &&
           std::all_of(buf.begin() + static_cast<std::ptrdiff_t>(to), buf.end(), [](auto b) { return b == kGuard; });
}

// One kernel case: C, SRC, DST, SET = C*SRC, ADD = DST ^ C*SRC, at source
// and destination offsets of their own (odd alignments), and in place.
void checkKernel(const gf256::Kernel& k, const VectorCase& c) {
    const std::uint8_t constant = c.byte(0);
    const Bytes src = c.bytes(1), dst = c.bytes(2), set = c.bytes(3), add = c.bytes(4);
    const std::size_t n = src.size();
    ASSERT_TRUE(dst.size() == n && set.size() == n && add.size() == n) << c.where();
    for (auto [srcAt, dstAt] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 3}, {7, 0}, {0, 63}, {33, 17}}) {
        SCOPED_TRACE(testing::Message() << c.where() << " offsets " << srcAt << "/" << dstAt);
        Bytes source(n + kSlack, kGuard), out(n + kSlack, kGuard);
        std::copy(src.begin(), src.end(), source.begin() + static_cast<std::ptrdiff_t>(srcAt));
        std::uint8_t* d = out.data() + dstAt;
        k.mulSet(d, source.data() + srcAt, n, constant);
        EXPECT_TRUE(std::equal(set.begin(), set.end(), d)) << "mulSet";
        EXPECT_TRUE(guardsHold(out, dstAt, dstAt + n)) << "mulSet wrote outside its span";
        std::copy(dst.begin(), dst.end(), d);
        k.mulAdd(d, source.data() + srcAt, n, constant);
        EXPECT_TRUE(std::equal(add.begin(), add.end(), d)) << "mulAdd";
        EXPECT_TRUE(guardsHold(out, dstAt, dstAt + n)) << "mulAdd wrote outside its span";
    }
    // In place: SET, and SRC ^ SET for the sum.
    Bytes buf = src;
    k.mulSet(buf.data(), buf.data(), n, constant);
    EXPECT_EQ(buf, set) << c.where() << " mulSet in place";
    buf = src;
    k.mulAdd(buf.data(), buf.data(), n, constant);
    for (std::size_t i = 0; i < n; ++i) buf[i] ^= src[i];
    EXPECT_EQ(buf, set) << c.where() << " mulAdd in place";
}

TEST(FieldVectors, EveryKernelGivesTheKnownBytes) {
    const std::vector<VectorCase> cases = casesOf("kernel");
    const gf256::Kernel* kernels[8];
    const std::size_t count = gf256::availableKernels(kernels, 8);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(kernels[i]->name);
        for (const VectorCase& c : cases) checkKernel(*kernels[i], c);
    }
    // And the public operations, through the kernel they are bound to.
    SCOPED_TRACE(gf256::kernelName());
    for (const VectorCase& c : cases) {
        const Bytes src = c.bytes(1), set = c.bytes(3), add = c.bytes(4);
        Bytes out(src.size());
        gf256::mulSet(out, src, c.byte(0));
        EXPECT_EQ(out, set) << c.where();
        out = c.bytes(2);
        gf256::mulAdd(out, src, c.byte(0));
        EXPECT_EQ(out, add) << c.where();
    }
}

}  // namespace

#include "gf256.h"
#include "gf256_kernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Schoolbook carry-less product reduced by 0x11B: an independent reference.
std::uint8_t referenceMult(std::uint8_t a, std::uint8_t b) {
    unsigned product = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) product ^= static_cast<unsigned>(a) << i;
    for (int bit = 14; bit >= 8; --bit)
        if (product & (1u << bit)) product ^= 0x11Bu << (bit - 8);
    return static_cast<std::uint8_t>(product);
}

TEST(Field, TablesMatchTheirPublishedEnds) {
    const std::uint8_t expHead[] = {0x01, 0xE5, 0x4C, 0xB5, 0xFB, 0x9F, 0xFC, 0x12,
                                    0x03, 0x34, 0xD4, 0xC4, 0x16, 0xBA, 0x1F, 0x36};
    const std::uint8_t expTail[] = {0xAA, 0xCD, 0x9A, 0xA0, 0x75, 0x54, 0x0E, 0x01};
    const std::uint8_t logHead[] = {0x00, 0xFF, 0xC8, 0x08, 0x91, 0x10, 0xD0, 0x36,
                                    0x5A, 0x3E, 0xD8, 0x43, 0x99, 0x77, 0xFE, 0x18};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gf256::expTable[i], expHead[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gf256::expTable[248 + i], expTail[i]) << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gf256::logTable[i], logHead[i]) << i;
    EXPECT_EQ(gf256::logTable[0xE5], 1);
    EXPECT_EQ(gf256::logTable[1], 255);
    EXPECT_EQ(gf256::logTable[2], 200);
    EXPECT_EQ(gf256::logTable[3], 8);
}

TEST(Field, KnownProductsAndQuotients) {
    EXPECT_EQ(gf256::mult(0x53, 0xCA), 0x01);
    EXPECT_EQ(gf256::div(0x01, 0x53), 0xCA);
    EXPECT_EQ(gf256::mult(0x02, 0x80), 0x1B);
    EXPECT_EQ(gf256::mult(1, 1), 1);
    EXPECT_EQ(gf256::add(0x53, 0xCA), 0x99);
}

TEST(Field, EveryPairAgreesWithCarrylessMultiplication) {
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            const auto x = static_cast<std::uint8_t>(a), y = static_cast<std::uint8_t>(b);
            ASSERT_EQ(gf256::mult(x, y), referenceMult(x, y)) << a << " * " << b;
            if (b != 0) {
                const std::uint8_t q = gf256::div(x, y);
                ASSERT_EQ(gf256::mult(q, y), x) << a << " / " << b;
            }
        }
    }
    for (unsigned a = 1; a < 256; ++a) {
        EXPECT_EQ(gf256::div(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a)), 1);
        EXPECT_EQ(gf256::div(static_cast<std::uint8_t>(a), 1), a);
        EXPECT_EQ(gf256::div(0, static_cast<std::uint8_t>(a)), 0);
    }
}

TEST(FieldDeathTest, DivisionByZeroStopsTheTool) {
    EXPECT_DEATH(gf256::div(7, 0), "divide by zero");
}

// Every kernel this processor offers gives the base path's bytes, for every
// length up to several vectors and at odd alignments.
TEST(FieldKernels, EveryVariantEqualsTheBase) {
    const gf256::Kernel* kernels[8];
    const std::size_t count = gf256::availableKernels(kernels, 8);
    ASSERT_GE(count, 1u);
    EXPECT_STREQ(kernels[count - 1]->name, "base");
    std::vector<std::uint8_t> src(300), dst(300), expect(300);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t k = 0; k < count; ++k) {
        SCOPED_TRACE(kernels[k]->name);
        for (int c : {0, 1, 2, 0x53, 0xE5, 0xFF}) {
            for (std::size_t offset : {0, 1, 3}) {
                for (std::size_t n = 0; n + offset <= 260; ++n) {
                    for (std::size_t i = 0; i < n; ++i) expect[i] = gf256::mult(std::uint8_t(c), src[offset + i]);
                    kernels[k]->mulSet(dst.data() + offset, src.data() + offset, n, std::uint8_t(c));
                    ASSERT_TRUE(std::equal(expect.begin(), expect.begin() + n, dst.begin() + offset))
                        << "mulSet n=" << n << " offset=" << offset << " c=" << int(c);
                    for (std::size_t i = 0; i < n; ++i) expect[i] = dst[offset + i] ^ gf256::mult(std::uint8_t(c), src[offset + i]);
                    kernels[k]->mulAdd(dst.data() + offset, src.data() + offset, n, std::uint8_t(c));
                    ASSERT_TRUE(std::equal(expect.begin(), expect.begin() + n, dst.begin() + offset))
                        << "mulAdd n=" << n << " offset=" << offset << " c=" << int(c);
                }
            }
        }
    }
}

}  // namespace

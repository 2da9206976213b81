/*
 * Checks the arithmetic of GF(2^8) in two steps. The single-byte functions are first compared with
 * fixed values and with a table-free product worked out here; gf256::mult then serves as the
 * reference for the bulk kernels, so a fault in it shows up in the kernel tests too. The kernels
 * under test come from gf256::availableKernels, whose answer depends on the processor and on the
 * environment variable TESSARON_GF_BASE at the time of the call. The test that changes that
 * variable therefore has to restore it for the tests that follow.
 */
#include "field/gf256.h"
#include "field/gf256_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Schoolbook carry-less product reduced by 0x11B: an independent reference.
std::uint8_t referenceMult(std::uint8_t a, std::uint8_t b) {
    unsigned product = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) product ^= static_cast<unsigned>(a) << i;
    // Two 8-bit factors reach bit 14 at most. The reduction runs from the top down because
    // clearing one bit can set lower ones. For 0x02 * 0x80 the product is 0x100, and XOR with
    // 0x11B leaves 0x1B.
    for (int bit = 14; bit >= 8; --bit)
        if (product & (1u << bit)) product ^= 0x11Bu << (bit - 8);
    return static_cast<std::uint8_t>(product);
}

// The tables are powers and logarithms to the base 0xE5: expTable[1] is 0xE5 and logTable[0xE5] is
// 1. The powers come round to 1 at exponent 255, and logTable[1] holds that 255, not 0. Zero has
// no logarithm, so the 0 in logTable[0] is only a filler.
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
    // Follows from the line above: 0x53 and 0xCA are inverses, their product being 1.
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
            // Division has no reference of its own; multiplying the quotient back must give x. A
            // zero divisor is left out because it ends the process.
            if (b != 0) {
                const std::uint8_t q = gf256::div(x, y);
                ASSERT_EQ(gf256::mult(q, y), x) << a << " / " << b;
            }
        }
    }
    for (unsigned a = 1; a < 256; ++a) {
        EXPECT_EQ(gf256::div(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a)), 1);
        EXPECT_EQ(gf256::div(static_cast<std::uint8_t>(a), 1), a);
        // Zero as dividend needs a case of its own, since it has no logarithm to subtract from.
        EXPECT_EQ(gf256::div(0, static_cast<std::uint8_t>(a)), 0);
    }
}

// The DeathTest suffix makes GoogleTest run this suite ahead of the ordinary ones; the text is
// matched against what the dying child process writes to stderr.
TEST(FieldDeathTest, DivisionByZeroStopsTheTool) {
    EXPECT_DEATH(gf256::div(7, 0), "divide by zero");
}

// The kernels to check: every one this processor offers.
std::vector<const gf256::Kernel*> kernelsHere() {
    const gf256::Kernel* kernels[8];
    const std::size_t count = gf256::availableKernels(kernels, 8);
    return {kernels, kernels + count};
}

TEST(FieldKernels, BaseIsOfferedLastAndTheFirstIsInUse) {
    const auto kernels = kernelsHere();
    ASSERT_GE(kernels.size(), 1u);
    EXPECT_STREQ(kernels.back()->name, "base");
    EXPECT_EQ(gf256::kernelName(), kernels.front()->name);
    for (std::size_t i = 0; i < kernels.size(); ++i)
        for (std::size_t j = i + 1; j < kernels.size(); ++j) EXPECT_STRNE(kernels[i]->name, kernels[j]->name);
    // A list too short for all still ends with the base kernel.
    const gf256::Kernel* one[1];
    // The capacity is 1 here, so the count returned is what was written, not what the processor
    // has.
    ASSERT_EQ(gf256::availableKernels(one, 1), 1u);
    EXPECT_STREQ(one[0]->name, "base");
}

// A null value removes the variable. On Windows, _putenv_s does that when given an empty string.
void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

TEST(FieldKernels, TheSwitchForcesTheBasePath) {
    // The whole suite may itself run with the switch set: put it back after.
    const char* outer = std::getenv("TESSARON_GF_BASE");
    // Copied because later changes to the environment may invalidate the pointer getenv returned;
    // after them, outer is only tested for null.
    const std::string saved = outer ? outer : "";
    setEnvironment("TESSARON_GF_BASE", nullptr);
    const std::size_t all = kernelsHere().size();
    setEnvironment("TESSARON_GF_BASE", "1");
    const auto forced = kernelsHere();
    setEnvironment("TESSARON_GF_BASE", "0");
    const std::size_t withZero = kernelsHere().size();
    // Restored ahead of the checks, since a failing ASSERT_EQ leaves the function at once.
    setEnvironment("TESSARON_GF_BASE", outer ? saved.c_str() : nullptr);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_STREQ(forced[0]->name, "base");
    EXPECT_EQ(withZero, all);
}

// The kernels offered are those the processor has: the caller names them in
// TESSARON_EXPECT_KERNELS when it knows the processor's features (an emulated
// processor of a given model), and the dispatcher's reading of CPUID and
// XGETBV must agree. Without it, the list is printed.
TEST(FieldKernels, OffersWhatTheProcessorHas) {
    std::string offered;
    for (const gf256::Kernel* k : kernelsHere()) {
        if (!offered.empty()) offered += ' ';
        offered += k->name;
    }
    const char* expected = std::getenv("TESSARON_EXPECT_KERNELS");
    if (!expected) GTEST_SKIP() << "this processor offers: " << offered;
    EXPECT_EQ(offered, expected);
    // The name in use must be the first offered. With a single name, find gives npos and substr
    // returns the whole string.
    EXPECT_EQ(gf256::kernelName(), offered.substr(0, offered.find(' ')));
}

// Every kernel gives the base path's bytes, for every length from zero to
// several of the widest vectors (64 bytes, four at a time) plus one, with
// source and destination at odd alignments of their own, and in place.
TEST(FieldKernels, EveryVariantEqualsTheBase) {
    // 577 bytes: two rounds of four 64-byte vectors, one more vector and a single byte, so main
    // loop and tail are both reached.
    constexpr std::size_t kMaxLength = 4 * 64 * 2 + 65;
    constexpr std::size_t kMaxOffset = 63;
    std::vector<std::uint8_t> src(kMaxLength + kMaxOffset), dst(src.size()), expect(src.size());
    // i * 37 alone repeats every 256 bytes; adding i >> 8 changes the pattern from block to block
    // (src[0] is 11, src[256] is 12), so a read that is 256 bytes off is noticed.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11 + (i >> 8));
    for (const gf256::Kernel* k : kernelsHere()) {
        SCOPED_TRACE(k->name);
        for (int c : {0, 1, 2, 0x53, 0x80, 0xE5, 0xFF}) {
            const auto cb = static_cast<std::uint8_t>(c);
            for (auto [srcOffset, dstOffset] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 1}, {3, 0}, {0, 5}, {31, 63}, {63, 17}}) {
                for (std::size_t n = 0; n <= kMaxLength; ++n) {
                    const std::uint8_t* s = src.data() + srcOffset;
                    std::uint8_t* d = dst.data() + dstOffset;
                    // Bytes around the span must stay as they are.
                    std::fill(dst.begin(), dst.end(), std::uint8_t{0xA5});
                    k->mulSet(d, s, n, cb);
                    for (std::size_t i = 0; i < n; ++i) expect[i] = gf256::mult(cb, s[i]);
                    ASSERT_TRUE(std::equal(expect.begin(), expect.begin() + n, d))
                        << "mulSet n=" << n << " offsets " << srcOffset << "/" << dstOffset << " c=" << c;
                    ASSERT_TRUE(std::all_of(dst.begin(), dst.begin() + dstOffset, [](auto b) { return b == 0xA5; }));
                    // With n = 0 this and the check before it cover the whole buffer: nothing may
                    // be written.
                    ASSERT_TRUE(std::all_of(dst.begin() + dstOffset + n, dst.end(), [](auto b) { return b == 0xA5; }));

                    // Worked out before the call, because mulAdd overwrites the d it reads.
                    for (std::size_t i = 0; i < n; ++i) expect[i] = d[i] ^ gf256::mult(cb, s[i]);
                    k->mulAdd(d, s, n, cb);
                    ASSERT_TRUE(std::equal(expect.begin(), expect.begin() + n, d))
                        << "mulAdd n=" << n << " offsets " << srcOffset << "/" << dstOffset << " c=" << c;
                    ASSERT_TRUE(std::all_of(dst.begin() + dstOffset + n, dst.end(), [](auto b) { return b == 0xA5; }));
                }
            }
        }
    }
}

TEST(FieldKernels, EveryVariantWorksInPlaceForEveryConstant) {
    // 353 bytes: one round of four 64-byte vectors, one single vector and a tail of 33. The
    // buffers are one byte longer so that p can start at an odd address offset.
    constexpr std::size_t n = 64 * 4 + 64 + 33;
    std::vector<std::uint8_t> original(n + 1), buf(n + 1), expect(n);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 101 + 7);
    for (const gf256::Kernel* k : kernelsHere()) {
        SCOPED_TRACE(k->name);
        for (unsigned c = 0; c < 256; ++c) {
            const auto cb = static_cast<std::uint8_t>(c);
            // Each constant starts from fresh data, as the calls below overwrite their own source.
            buf = original;
            std::uint8_t* p = buf.data() + 1;
            for (std::size_t i = 0; i < n; ++i) expect[i] = gf256::mult(cb, p[i]);
            k->mulSet(p, p, n, cb);
            ASSERT_TRUE(std::equal(expect.begin(), expect.end(), p)) << "mulSet c=" << c;
            // x + c*x
            for (std::size_t i = 0; i < n; ++i) expect[i] = p[i] ^ gf256::mult(cb, p[i]);
            // p now holds the result of mulSet, and that is the x both added to and multiplied
            // here.
            k->mulAdd(p, p, n, cb);
            ASSERT_TRUE(std::equal(expect.begin(), expect.end(), p)) << "mulAdd c=" << c;
        }
    }
}

}  // namespace

// Combine on arbitrary parts. Input: the number of parts, a common length, a
// mask of parts that take a length of their own, then the parts' bytes.
//
// Combine must refuse exactly the lists its checks describe, with their
// words and in their order, and otherwise give, byte for byte, the value at
// x = 0 of the polynomial through the parts (computed here by plain
// Lagrange interpolation); the streaming Combiner, fed in uneven chunks, must
// agree with it.
#include "fuzz_support.h"
#include "field/gf256.h"
#include "core/shamir.h"

#include <set>

namespace {

std::string expectedError(const std::vector<Bytes>& parts) {
    if (parts.size() < 2) return "less than two parts cannot be used to reconstruct the secret";
    if (parts[0].size() < 2) return "parts must be at least two bytes";
    for (const Bytes& p : parts)
        if (p.size() != parts[0].size()) return "all parts must be the same length";
    std::set<std::uint8_t> xs;
    for (const Bytes& p : parts)
        if (!xs.insert(p.back()).second) return "duplicate part detected";
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::initOnce();
    fuzz::Reader r(data, size);
    const std::size_t count = r.u8() % 7;
    const std::size_t common = r.u8();
    const std::uint8_t ownLength = r.u8();
    const std::uint8_t chunkSeed = r.u8();
    std::vector<Bytes> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = (ownLength >> i) & 1 ? r.u8() : common;
        parts[i] = r.bytes(n);
        parts[i].resize(n);  // zeros past the input's end
    }

    auto secret = shamir::Combine(parts);
    const std::string expected = expectedError(parts);
    if (!expected.empty()) {
        FUZZ_CHECK(!secret, "Combine accepted parts its checks refuse: " + expected);
        FUZZ_CHECK(secret.error().text == expected, secret.error().text + " / expected " + expected);
        return 0;
    }
    FUZZ_CHECK(secret.has_value(), secret.error().text);
    const std::size_t n = parts[0].size() - shamir::ShareOverhead;
    FUZZ_CHECK(secret->size() == n, std::to_string(secret->size()));

    Bytes xs;
    for (const Bytes& p : parts) xs.push_back(p.back());
    Bytes ys(parts.size());
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < parts.size(); ++i) ys[i] = parts[i][j];
        FUZZ_CHECK((*secret)[j] == shamir::interpolatePolynomial(xs, ys, 0), "byte " + std::to_string(j));
    }

    // The same through the streaming combiner, in chunks of uneven size.
    shamir::Combiner combiner(xs);
    Bytes streamed(n);
    std::size_t chunk = 1 + chunkSeed % 7;
    for (std::size_t start = 0; start < n; start += chunk, chunk = chunk * 3 % 17 + 1) {
        const std::size_t len = std::min(chunk, n - start);
        std::vector<ConstByteSpan> views;
        for (const Bytes& p : parts) views.push_back(ConstByteSpan(p).subspan(start, len));
        combiner.combineChunk(views, ByteSpan(streamed).subspan(start, len));
    }
    FUZZ_CHECK(std::ranges::equal(streamed, *secret), "the streaming combiner disagrees with Combine");
    return 0;
}

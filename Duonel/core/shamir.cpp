#include "core/shamir.h"
#include "crypto/crypto.h"
#include "field/gf256.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace shamir {

namespace {

// Coefficients are drawn in batches of at most this many bytes: the system
// call costs less the more it returns at once.
constexpr std::size_t kRandomBatch = 256 * 1024;

// The x-coordinates: `parts` distinct values of 1 to 255, every choice as
// likely as any other (a partial shuffle of the 255 values, each pick by
// rejection, so that no value is favoured). They are public in every share;
// drawing them from the source of the coefficients keeps all that a split
// draws in the one source that the tests can see and seed.
Result<std::vector<std::uint8_t>> drawXCoordinates(int parts, const RandomSource& random) {
    std::array<std::uint8_t, 255> order;
    std::iota(order.begin(), order.end(), std::uint8_t{1});
    Bytes pool;
    std::size_t used = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(parts); ++k) {
        const std::size_t range = order.size() - k;  // the values not yet taken: order[k] on
        const std::size_t limit = 256 - 256 % range;
        std::size_t pick = limit;
        while (pick >= limit) {
            if (used == pool.size()) {
                pool.assign(64, 0);
                used = 0;
                if (auto s = random(pool); !s) return fail("failed to generate x-coordinates: " + s.error().text);
            }
            pick = pool[used++];
        }
        std::swap(order[k], order[k + pick % range]);
    }
    return std::vector<std::uint8_t>(order.begin(), order.begin() + parts);
}

Status checkCounts(int parts, int threshold) {
    if (parts < threshold) return fail("parts cannot be less than threshold");
    if (parts > 255) return fail("parts cannot exceed 255");
    if (threshold < 2) return fail("threshold must be at least 2");
    return {};
}

}  // namespace

RandomSource secureSource() { return [](ByteSpan buf) { return crypto::randomStream(buf); }; }

std::uint8_t polynomial::evaluate(std::uint8_t x) const {
    if (x == 0) return coefficients[0];
    std::size_t degree = coefficients.size() - 1;
    std::uint8_t out = coefficients[degree];
    for (std::size_t i = degree; i-- > 0;) out = gf256::add(gf256::mult(out, x), coefficients[i]);
    return out;
}

std::pair<polynomial, std::optional<Error>> makePolynomial(std::uint8_t intercept, std::uint8_t degree,
                                                          const RandomSource& random) {
    polynomial p;
    p.coefficients.resize(std::size_t{degree} + 1);
    p.coefficients[0] = intercept;
    if (auto s = random(ByteSpan(p.coefficients).subspan(1)); !s) return {std::move(p), s.error()};
    return {std::move(p), std::nullopt};
}

std::uint8_t interpolatePolynomial(ConstByteSpan x_samples, ConstByteSpan y_samples, std::uint8_t x) {
    std::uint8_t result = 0;
    for (std::size_t i = 0; i < x_samples.size(); ++i) {
        std::uint8_t basis = 1;
        for (std::size_t j = 0; j < x_samples.size(); ++j) {
            if (i == j) continue;
            std::uint8_t num = gf256::add(x, x_samples[j]);
            std::uint8_t denom = gf256::add(x_samples[i], x_samples[j]);
            basis = gf256::mult(basis, gf256::div(num, denom));
        }
        result = gf256::add(result, gf256::mult(y_samples[i], basis));
    }
    return result;
}

Result<Splitter> Splitter::create(int parts, int threshold, RandomSource random) {
    if (auto s = checkCounts(parts, threshold); !s) return fail(s.error());
    Splitter sp;
    sp.parts_ = parts;
    sp.threshold_ = threshold;
    auto xs = drawXCoordinates(parts, random);
    if (!xs) return fail(xs.error());
    sp.xs_ = std::move(*xs);
    sp.random_ = std::move(random);
    return sp;
}

Status Splitter::drawCoefficients(ByteSpan coefficients) const {
    if (auto s = random_(coefficients); !s) return fail("failed to generate polynomial: " + s.error().text);
    return {};
}

void Splitter::splitWith(ConstByteSpan secret, ConstByteSpan coefficients, std::span<const ByteSpan> shares) const {
    const std::size_t n = secret.size();
    const std::size_t degree = static_cast<std::size_t>(threshold_ - 1);
    if (coefficients.size() != coefficientCount(n)) panic("Splitter::splitWith: wrong number of coefficients");
    // Each share is built with whole-span operations: Horner's rule, row by
    // row, from the highest power down.
    for (int k = 0; k < parts_; ++k) {
        ByteSpan out = shares[static_cast<std::size_t>(k)].first(n);
        const std::uint8_t x = xs_[static_cast<std::size_t>(k)];
        std::copy_n(coefficients.data() + (degree - 1) * n, n, out.data());
        for (std::size_t row = degree - 1; row-- > 0;) {
            gf256::mulSet(out, out, x);
            for (std::size_t i = 0; i < n; ++i) out[i] ^= coefficients[row * n + i];
        }
        gf256::mulSet(out, out, x);
        for (std::size_t i = 0; i < n; ++i) out[i] ^= secret[i];
    }
}

Status Splitter::splitChunk(ConstByteSpan secret, std::span<const ByteSpan> shares) {
    std::array<ByteSpan, 255> parts;
    for (std::size_t start = 0; start < secret.size(); start += kRandomBatch) {
        const std::size_t n = std::min(kRandomBatch, secret.size() - start);
        coefficients_.resize(coefficientCount(n));
        if (auto s = drawCoefficients(coefficients_); !s) return s;
        for (int k = 0; k < parts_; ++k) parts[static_cast<std::size_t>(k)] = shares[static_cast<std::size_t>(k)].subspan(start, n);
        splitWith(secret.subspan(start, n), coefficients_, std::span(parts).first(static_cast<std::size_t>(parts_)));
    }
    return {};
}

Combiner::Combiner(ConstByteSpan xs, std::uint8_t at) : weights_(xs.size()) {
    // l_i = prod_{j != i} (at + x_j) / (x_i + x_j): the Lagrange basis at
    // `at` (addition is subtraction in this field).
    for (std::size_t i = 0; i < xs.size(); ++i) {
        std::uint8_t w = 1;
        for (std::size_t j = 0; j < xs.size(); ++j) {
            if (i != j) w = gf256::mult(w, gf256::div(gf256::add(at, xs[j]), gf256::add(xs[i], xs[j])));
        }
        weights_[i] = w;
    }
}

void Combiner::combineChunk(std::span<const ConstByteSpan> ys, ByteSpan secret) const {
    gf256::mulSet(secret, ys[0], weights_[0]);
    for (std::size_t i = 1; i < ys.size(); ++i) gf256::mulAdd(secret, ys[i], weights_[i]);
}

Status checkParts(std::span<const std::uint64_t> lengths, std::span<const std::uint8_t> lastBytes) {
    if (lengths.size() < 2) return fail("less than two parts cannot be used to reconstruct the secret");
    if (lengths[0] < 2) return fail("parts must be at least two bytes");
    for (std::size_t i = 1; i < lengths.size(); ++i)
        if (lengths[i] != lengths[0]) return fail("all parts must be the same length");
    std::array<bool, 256> seen{};
    for (std::uint8_t x : lastBytes) {
        if (seen[x]) return fail("duplicate part detected");
        seen[x] = true;
    }
    return {};
}

Result<std::vector<SecureBytes>> Split(ConstByteSpan secret, int parts, int threshold, const RandomSource& random) {
    if (auto s = checkCounts(parts, threshold); !s) return fail(s.error());
    if (secret.empty()) return fail("cannot split an empty secret");
    auto splitter = Splitter::create(parts, threshold, random);
    if (!splitter) return fail(splitter.error());
    std::vector<SecureBytes> out(static_cast<std::size_t>(parts), SecureBytes(secret.size() + ShareOverhead));
    std::vector<ByteSpan> views;
    for (int k = 0; k < parts; ++k) {
        out[static_cast<std::size_t>(k)].back() = splitter->xCoordinate(k);
        views.push_back(ByteSpan(out[static_cast<std::size_t>(k)]).first(secret.size()));
    }
    if (auto s = splitter->splitChunk(secret, views); !s) return fail(s.error());
    return out;
}

Result<SecureBytes> Combine(std::span<const ConstByteSpan> parts) {
    std::vector<std::uint64_t> lengths;
    for (ConstByteSpan p : parts) lengths.push_back(p.size());
    if (auto s = checkParts(lengths, {}); !s) return fail(s.error());
    Bytes xs;
    for (ConstByteSpan p : parts) xs.push_back(p.back());
    if (auto s = checkParts(lengths, xs); !s) return fail(s.error());
    const std::size_t n = parts[0].size() - ShareOverhead;
    std::vector<ConstByteSpan> ys;
    for (ConstByteSpan p : parts) ys.push_back(p.first(n));
    SecureBytes secret(n);
    Combiner(xs).combineChunk(ys, secret);
    return secret;
}

}  // namespace shamir

#pragma once
// Shamir's threshold scheme over GF(2^8), applied to every byte of a secret on
// its own. A share is the secret's length plus one byte: byte i is the value of
// secret byte i's polynomial at the share's x-coordinate, which is the last
// byte. No I/O here, and no file names.
//
// Split and Combine work on whole byte strings. Splitter and Combiner do the
// same work on a secret that arrives in chunks, so that a file of any size
// streams through fixed buffers; Split and Combine are built on them.
#include "base/bytes.h"
#include "base/error.h"
#include "crypto/secure_bytes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace shamir {

inline constexpr std::size_t ShareOverhead = 1;

// The source of the polynomials' coefficients (the secure random source
// unless a test says otherwise).
using RandomSource = std::function<Status(ByteSpan)>;
RandomSource secureSource();

struct polynomial {
    Bytes coefficients;  // element k multiplies x^k; element 0 is the intercept
    std::uint8_t evaluate(std::uint8_t x) const;
};

std::pair<polynomial, std::optional<Error>> makePolynomial(std::uint8_t intercept, std::uint8_t degree,
                                                          const RandomSource& random = secureSource());

// Lagrange interpolation through the points (x_samples[i], y_samples[i]),
// evaluated at x. The x-samples must be distinct.
std::uint8_t interpolatePolynomial(ConstByteSpan x_samples, ConstByteSpan y_samples, std::uint8_t x);

// The shares of a secret are as secret as the secret while they are together,
// and the secret combined from them is the secret: both come in buffers that
// wipe themselves.
Result<std::vector<SecureBytes>> Split(ConstByteSpan secret, int parts, int threshold,
                                       const RandomSource& random = secureSource());
Result<SecureBytes> Combine(std::span<const ConstByteSpan> parts);
inline Result<SecureBytes> Combine(std::initializer_list<ConstByteSpan> parts) {
    return Combine(std::span<const ConstByteSpan>(parts.begin(), parts.size()));
}
template <class Buffer>
Result<SecureBytes> Combine(const std::vector<Buffer>& parts) {
    std::vector<ConstByteSpan> spans(parts.begin(), parts.end());
    return Combine(std::span<const ConstByteSpan>(spans));
}

// The checks Combine makes before any arithmetic, in its order, given each
// part's length and (for parts of equal length at least 2) its last byte.
// lastBytes may be empty when the lengths already fail.
Status checkParts(std::span<const std::uint64_t> lengths, std::span<const std::uint8_t> lastBytes);

// Splits one secret, chunk by chunk, into `parts` shares. The x-coordinates
// are drawn once, at creation, from the random source (creating fails with
// "failed to generate x-coordinates: ..." when it does); each chunk of the
// secret gives the matching chunk of every share (the x-coordinate byte is
// not part of the chunks).
class Splitter {
public:
    static Result<Splitter> create(int parts, int threshold, RandomSource random = secureSource());

    int parts() const { return parts_; }
    std::uint8_t xCoordinate(int share) const { return xs_[static_cast<std::size_t>(share)]; }

    // shares[k] receives secret.size() bytes of share k. Fails only when the
    // random source does, with "failed to generate polynomial: ...".
    Status splitChunk(ConstByteSpan secret, std::span<const ByteSpan> shares);

    // The same in two steps, so that the random coefficients for a chunk can
    // be drawn ahead, on another thread. coefficients holds
    // coefficientCount(n) bytes for a chunk of n secret bytes: row k - 1 (n
    // bytes) holds the x^k coefficient of every byte's polynomial. Drawing
    // fails like splitChunk. Both are safe to call from several threads on
    // different buffers.
    std::size_t coefficientCount(std::size_t n) const { return n * static_cast<std::size_t>(threshold_ - 1); }
    Status drawCoefficients(ByteSpan coefficients) const;
    void splitWith(ConstByteSpan secret, ConstByteSpan coefficients, std::span<const ByteSpan> shares) const;

private:
    int parts_ = 0;
    int threshold_ = 0;
    std::vector<std::uint8_t> xs_;
    RandomSource random_;
    SecureBytes coefficients_;  // reused: (threshold - 1) coefficients per secret byte
};

// Combines shares with known, distinct x-coordinates, chunk by chunk: the
// value of each byte's polynomial at `at`, sum of y_i * l_i, where l_i are
// the Lagrange coefficients there. At 0 that is the secret; elsewhere it is
// the share with that x-coordinate, the same one the split would have given.
class Combiner {
public:
    explicit Combiner(ConstByteSpan xs, std::uint8_t at = 0);
    void combineChunk(std::span<const ConstByteSpan> ys, ByteSpan secret) const;

private:
    Bytes weights_;
};

}  // namespace shamir

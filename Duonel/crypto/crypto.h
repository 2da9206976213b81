#pragma once
// Our interface to the cryptography: SHA-256 and AES-256-GCM served by
// libgcrypt, and the secure random source, which is the operating system's
// (expanded by libgcrypt's AES in counter mode where bytes are needed in
// bulk). Nothing here is written by hand.
//
// The interfaces are incremental because files stream through in chunks; the
// one-shot helpers at the end are built on them.
#include "base/bytes.h"
#include "base/error.h"
#include "crypto/secure_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace crypto {

inline constexpr std::size_t kDigestSize = 32;
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
// GCM may cut a message only at whole blocks, except after the last piece.
inline constexpr std::size_t kBlockSize = 16;
// The most one GCM message may hold: 2^32 - 2 blocks.
inline constexpr std::uint64_t kMaxMessageSize = (std::uint64_t{1} << 36) - 32;

using Digest = std::array<std::uint8_t, kDigestSize>;
using Tag = std::array<std::uint8_t, kTagSize>;

// Readies the library once per process. Every other call assumes it ran.
Status init();

class Sha256 {
public:
    Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256& other);
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();

    void update(ConstByteSpan data);
    // Ends this computation; the object must not be updated again.
    Digest finish();

private:
    void* handle_ = nullptr;
};

Digest sha256(ConstByteSpan data);

// An AES-256 key, ready to run GCM with any number of nonces in turn.
class AesGcm {
public:
    AesGcm() = default;
    AesGcm(AesGcm&& other) noexcept;
    AesGcm& operator=(AesGcm&& other) noexcept;
    AesGcm(const AesGcm&) = delete;
    AesGcm& operator=(const AesGcm&) = delete;
    ~AesGcm();

    // Makes the block cipher from a 32-byte key.
    static Result<AesGcm> create(ConstByteSpan key);

    // Starts a new message under a 12-byte nonce, no additional data.
    Status start(ConstByteSpan nonce);
    // in and out have equal length and may be the same buffer. Every piece
    // but the last of a message must be a whole number of blocks.
    Status encrypt(ConstByteSpan in, ByteSpan out);
    Status decrypt(ConstByteSpan in, ByteSpan out);
    Result<Tag> tag();
    // Fails with "message authentication failed" when the tag does not match.
    Status checkTag(ConstByteSpan tag);

private:
    void* handle_ = nullptr;
};

// Opens a sealed message (ciphertext then tag) that arrives in pieces of
// any size that are whole blocks, but the last. It knows the total length, so
// it can keep the tag apart from the ciphertext wherever the pieces fall.
class GcmOpener {
public:
    GcmOpener(AesGcm& cipher, std::uint64_t sealedSize) : cipher_(cipher), sealedSize_(sealedSize) {}
    // Decrypts the ciphertext part of piece into out (at least piece.size()
    // bytes); returns how many plaintext bytes were written.
    Result<std::size_t> update(ConstByteSpan piece, ByteSpan out);
    // Checks the tag once every piece has been given.
    Status finish();

private:
    AesGcm& cipher_;
    std::uint64_t sealedSize_;
    std::uint64_t seen_ = 0;
    Tag tag_{};
};

// Fills buf from the cryptographically secure random source, the operating
// system's (platform::systemRandom). Ask for large batches.
Status randomBytes(ByteSpan buf);

// Fills buf with secure random bytes in bulk, for the split's coefficients
// (one random byte for every byte of the file): the system's source draws a
// fresh AES-256 key and counter block for every kStreamPerKey bytes, and AES
// in counter mode expands them. The system's source is several times slower
// than the rest of a split together; this costs less than the cipher that
// encrypts the file. Requests of up to kStreamPerKey bytes cost one draw of
// 48 bytes.
inline constexpr std::size_t kStreamPerKey = 1u << 20;
Status randomStream(ByteSpan buf);

// The AES-256 counter-mode key stream from a 32-byte key and a 16-byte
// initial counter block (the whole block counts up, big-endian), into out.
Status aesCtrKeystream(ConstByteSpan key, ConstByteSpan counter, ByteSpan out);

// Whole-buffer helpers: seal gives ciphertext then tag; open gives the
// plaintext, in a buffer that wipes itself.
Result<Bytes> seal(ConstByteSpan key, ConstByteSpan nonce, ConstByteSpan plain);
Result<SecureBytes> open(ConstByteSpan key, ConstByteSpan nonce, ConstByteSpan sealed);

}  // namespace crypto

#pragma once
// The key pairs of a share set, apart from the planning of the passes over
// its file shares: each pair's two key shares are combined into a key record
// once, the record is checked, and a cipher is made from its key. Pairs that
// give the same key and nonce share one cipher (and one identity), so that a
// stream they would open alike is opened once.
#include "base/error.h"
#include "crypto/crypto.h"
#include "crypto/secure_bytes.h"
#include "shareset/key_record.h"
#include "shareset/share_reader.h"

#include <array>
#include <cstddef>
#include <optional>

// What combining one key pair came to.
struct KeyPairVerdict {
    enum class Outcome { CannotCombine, TooShort, CipherFailed, Ready };
    Outcome outcome;
    std::optional<Error> error;   // CannotCombine, CipherFailed
    std::size_t recordSize = 0;   // from TooShort on
    share_set::KeyRecordFields fields{};  // Ready, CipherFailed: views into the record, kept by KeyPairs
};

// One combined pair, kept by KeyPairs. Declared outside the class so that
// it is complete where std::optional asks whether it can be made (clang
// decides that once, while the enclosing class is still incomplete).
struct KeyPairState {
    KeyPairVerdict verdict;
    SecureBytes record;
    int keyId = 0;
};

class KeyPairs {
public:
    // Slot n - 1 holds key share n, or nothing where it could not be read.
    explicit KeyPairs(std::array<std::optional<shares::KeyShare>, share_set::kShares> keys);

    // Pair kp (share_set::kPairs) has both of its shares.
    bool present(int kp) const;
    // Combines pair kp on the first call; kp must be present.
    const KeyPairVerdict& verdict(int kp);

    // For a pair whose verdict is Ready: its cipher, and the first pair with
    // the same key and nonce (the pair itself when there is none before it).
    crypto::AesGcm& cipher(int kp);
    int keyId(int kp) const;
    // What both of the pair's shares let read (their permission bits).
    unsigned permissions(int kp) const;

private:
    using State = KeyPairState;
    const State& ready(int kp) const;

    std::array<std::optional<shares::KeyShare>, share_set::kShares> keys_;
    std::array<std::optional<State>, share_set::kPairCount> pairs_;
    std::array<std::optional<crypto::AesGcm>, share_set::kPairCount> ciphers_;  // by keyId, a pair
};

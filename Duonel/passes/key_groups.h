#pragma once
// The key groups of a share set, apart from the planning of the passes over
// its file shares: each group's key shares are combined into a key record
// once, the record is checked, and a cipher is made from its key. Groups
// that give the same key and nonce share one cipher (and one identity), so
// that a stream they would open alike is opened once.
#include "base/error.h"
#include "crypto/crypto.h"
#include "crypto/secure_bytes.h"
#include "shareset/key_record.h"
#include "shareset/share_reader.h"

#include <cstddef>
#include <optional>
#include <vector>

// What combining one key group came to.
struct KeyGroupVerdict {
    enum class Outcome { CannotCombine, TooShort, CipherFailed, Ready };
    Outcome outcome;
    std::optional<Error> error;   // CannotCombine, CipherFailed
    std::size_t recordSize = 0;   // from TooShort on
    share_set::KeyRecordFields fields{};  // Ready, CipherFailed: views into the record, kept by KeyGroups
};

// One combined group, kept by KeyGroups. Declared outside the class so that
// it is complete where std::optional asks whether it can be made (clang
// decides that once, while the enclosing class is still incomplete).
struct KeyGroupState {
    KeyGroupVerdict verdict;
    SecureBytes record;
    int keyId = 0;
};

class KeyGroups {
public:
    // Slot n - 1 holds key share n, or nothing where it could not be read;
    // `groups` are the set's groups (ShareSet::groups), of slots.
    KeyGroups(std::vector<std::optional<shares::KeyShare>> keys, std::vector<share_set::Group> groups);

    // Group g has all of its shares.
    bool present(int g) const;
    // Combines group g on the first call; g must be present.
    const KeyGroupVerdict& verdict(int g);

    // For a group whose verdict is Ready: its cipher, and the first group
    // with the same key and nonce (the group itself when there is none before
    // it).
    crypto::AesGcm& cipher(int g);
    int keyId(int g) const;
    // What all of the group's shares let read (their permission bits).
    unsigned permissions(int g) const;

private:
    using State = KeyGroupState;
    const State& ready(int g) const;
    const share_set::Group& group(int g) const { return groups_[static_cast<std::size_t>(g)]; }

    std::vector<std::optional<shares::KeyShare>> keys_;
    std::vector<share_set::Group> groups_;
    std::vector<std::optional<State>> states_;
    std::vector<std::optional<crypto::AesGcm>> ciphers_;  // by keyId, a group
};

#include "passes/key_pairs.h"
#include "core/shamir.h"

#include <cstring>

using share_set::kPairs;

KeyPairs::KeyPairs(std::array<std::optional<shares::KeyShare>, share_set::kShares> keys) : keys_(std::move(keys)) {}

bool KeyPairs::present(int kp) const { return keys_[kPairs[kp][0]] && keys_[kPairs[kp][1]]; }

const KeyPairVerdict& KeyPairs::verdict(int kp) {
    if (!present(kp)) panic("KeyPairs::verdict: a key pair without both of its shares");
    auto& st = pairs_[kp];
    if (st) return st->verdict;
    st.emplace();
    KeyPairVerdict& v = st->verdict;
    using O = KeyPairVerdict::Outcome;
    const auto [a, b] = kPairs[kp];
    auto secret = shamir::Combine({keys_[a]->bytes, keys_[b]->bytes});
    if (!secret) {
        v = {O::CannotCombine, secret.error()};
        return v;
    }
    st->record = std::move(*secret);
    st->keyId = kp;
    v.recordSize = st->record.size();
    auto fields = share_set::readKeyRecord(st->record);
    if (!fields) {
        v.outcome = O::TooShort;
        return v;
    }
    v.fields = *fields;
    // Key pairs that give the same key and nonce open the same streams the
    // same way: they share a cipher and the openings made with it.
    constexpr std::size_t idSize = crypto::kKeySize + crypto::kNonceSize;
    for (int other = 0; other < kp; ++other) {
        const auto& o = pairs_[other];
        if (o && o->record.size() >= share_set::record::kUsedSize &&
            std::memcmp(o->record.data(), st->record.data(), idSize) == 0) {
            st->keyId = o->keyId;
            break;
        }
    }
    auto& cipher = ciphers_[st->keyId];
    if (!cipher) {
        auto made = crypto::AesGcm::create(fields->AesKey);
        if (!made) {
            v.outcome = O::CipherFailed;
            v.error = made.error();
            return v;
        }
        cipher = std::move(*made);
    }
    v.outcome = O::Ready;
    return v;
}

const KeyPairs::State& KeyPairs::ready(int kp) const {
    const auto& st = pairs_[kp];
    if (!st || st->verdict.outcome != KeyPairVerdict::Outcome::Ready) panic("KeyPairs: the key pair is not ready");
    return *st;
}

crypto::AesGcm& KeyPairs::cipher(int kp) { return *ciphers_[ready(kp).keyId]; }

int KeyPairs::keyId(int kp) const { return ready(kp).keyId; }

unsigned KeyPairs::permissions(int kp) const {
    if (!present(kp)) panic("KeyPairs::permissions: a key pair without both of its shares");
    return keys_[kPairs[kp][0]]->permissions & keys_[kPairs[kp][1]]->permissions;
}

/*
 * Combines key shares into key records and keeps the result of each group under its index.
 * verdict() does the work, and cipher() and keyId() only look up what it left, so they panic
 * unless it has returned Ready for that group. present() and permissions() read the key shares
 * alone and need no verdict first.
 */
#include "passes/key_groups.h"
#include "core/shamir.h"

#include <cstring>

KeyGroups::KeyGroups(std::vector<std::optional<shares::KeyShare>> keys, std::vector<share_set::Group> groups)
    : keys_(std::move(keys)), groups_(std::move(groups)), states_(groups_.size()), ciphers_(groups_.size()) {}

bool KeyGroups::present(int g) const {
    for (int slot : group(g))
        if (!keys_[static_cast<std::size_t>(slot)]) return false;
    return true;
}

const KeyGroupVerdict& KeyGroups::verdict(int g) {
    if (!present(g)) panic("KeyGroups::verdict: a key group without all of its shares");
    auto& st = states_[static_cast<std::size_t>(g)];
    if (st) return st->verdict;
    // The state is filled before any check, so a failure is kept too: asking again returns the
    // same verdict without combining again.
    st.emplace();
    KeyGroupVerdict& v = st->verdict;
    using O = KeyGroupVerdict::Outcome;
    std::vector<ConstByteSpan> parts;
    for (int slot : group(g)) parts.push_back(keys_[static_cast<std::size_t>(slot)]->bytes);
    auto secret = shamir::Combine(std::span<const ConstByteSpan>(parts));
    if (!secret) {
        v = {O::CannotCombine, secret.error()};
        return v;
    }
    // The record moves into the state before its fields are read, because the fields are views
    // into the bytes kept here.
    st->record = std::move(*secret);
    st->keyId = g;
    v.recordSize = st->record.size();
    auto fields = share_set::readKeyRecord(st->record);
    if (!fields) {
        v.outcome = O::TooShort;
        return v;
    }
    v.fields = *fields;
    // Key groups that give the same key and nonce open the same streams the
    // same way: they share a cipher and the openings made with it.
    constexpr std::size_t idSize = crypto::kKeySize + crypto::kNonceSize;
    // Only earlier groups already asked about can match. One that could not be combined has an
    // empty record, which the size test keeps away from memcmp.
    for (int other = 0; other < g; ++other) {
        const auto& o = states_[static_cast<std::size_t>(other)];
        if (o && o->record.size() >= share_set::record::kUsedSize &&
            std::memcmp(o->record.data(), st->record.data(), idSize) == 0) {
            st->keyId = o->keyId;
            break;
        }
    }
    auto& cipher = ciphers_[static_cast<std::size_t>(st->keyId)];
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

const KeyGroups::State& KeyGroups::ready(int g) const {
    const auto& st = states_[static_cast<std::size_t>(g)];
    if (!st || st->verdict.outcome != KeyGroupVerdict::Outcome::Ready) panic("KeyGroups: the key group is not ready");
    return *st;
}

crypto::AesGcm& KeyGroups::cipher(int g) { return *ciphers_[static_cast<std::size_t>(ready(g).keyId)]; }

int KeyGroups::keyId(int g) const { return ready(g).keyId; }

unsigned KeyGroups::permissions(int g) const {
    if (!present(g)) panic("KeyGroups::permissions: a key group without all of its shares");
    // Starts with every bit set, so a bit survives only if every share has it: 0b11 and 0b01 give
    // 0b01.
    unsigned bits = ~0u;
    for (int slot : group(g)) bits &= keys_[static_cast<std::size_t>(slot)]->permissions;
    return bits;
}

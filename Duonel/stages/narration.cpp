/*
 * Turns the engine's outcomes into log entries and a bool that a stage can return as its own
 * result. The key group and combination entries name the group first through tellGroup, then test
 * the outcomes from the earliest step to the latest, returning false at the first failure.
 * Outcomes where nothing combined must be handled by the caller beforehand, since they end in a
 * panic here.
 */
#include "stages/narration.h"
#include "messages/messages.h"
#include "report/log.h"

namespace {

// A group's entry: the pair's sentence for two shares, else the group's with
// the kind's word and its numbers listed.
void tellGroup(const char* pairSentence, const char* groupSentence, int kind, const share_set::Group& group) {
    auto& log = tlog::tool();
    // Slots count from 0 and share numbers from 1, so slots 0 and 2 are told as shares 1 and 3.
    if (group.size() == 2) return log.printf(pairSentence, {group[0] + 1, group[1] + 1});
    std::vector<std::string> numbers;
    for (int slot : group) numbers.push_back(std::to_string(slot + 1));
    log.printf(groupSentence, {messages::kKindWords[kind], listed(numbers)});
}

}  // namespace

bool tellStopped() {
    tlog::tool().printf(messages::kStopped);
    return false;
}

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    // The separator goes before its item and the first test wins, so a single item, both first and
    // last, gets no "and"; an empty list gives an empty text.
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

bool tellFailedAt(const char* label, const Error& error, const std::string& what) {
    tlog::tool().joined(label, Error{error.text + " (" + what + ")"});
    return false;
}

void tellKeyGroupRefused(const share_set::Group& group) {
    tellGroup(messages::kKeyPairRefused, messages::kGroupRefused, 0, group);
}

void tellFileGroupRefused(const share_set::Group& group) {
    tellGroup(messages::kFilePairRefused, messages::kGroupRefused, 1, group);
}

bool tellKeyGroup(const GroupEngine::KeyGroup& key, const share_set::Group& group) {
    using K = GroupEngine::KeyGroup::Outcome;
    if (key.outcome == K::CannotCombine) panic("tellKeyGroup: the key group did not combine");
    auto& log = tlog::tool();
    tellGroup(messages::kKeyPairCombined, messages::kGroupCombined, 0, group);
    if (key.outcome == K::TooShort) {
        log.printf("\tThe combined secret key is too short: %d bytes", {static_cast<int>(key.recordSize)});
        return false;
    }
    // The comma operator writes the entry and then yields false; the error is dereferenced
    // unchecked, so this outcome must come with one set.
    if (key.outcome == K::CipherFailed) return log.joined("\tCipher failure: ", *key.error), false;
    log.printf("\tOriginal File's hash: %x", {key.fields.OrigFileHash});
    log.printf("\tEncrypted File's hash: %x", {key.fields.EncryptedFileHash});
    return true;
}

bool tellCombination(const GroupEngine::Combination& c, const share_set::Group& group, const CombinationWords& words) {
    using O = GroupEngine::Combination::Outcome;
    if (c.outcome == O::CannotCombine || c.outcome == O::Stopped || c.outcome == O::SinkAbandoned)
        panic("tellCombination: no combination to tell");
    auto& log = tlog::tool();
    tellGroup(messages::kFilePairCombined, messages::kGroupCombined, 1, group);
    if (c.outcome == O::ReadFailedHashing) return log.joined("\tReadFile failure: ", *c.error), false;
    // Told ahead of the mismatch test, so that a failed comparison still leaves the computed hash
    // in the log.
    log.printf("\tCombined File's (Encrypted one) hash: %x", {ConstByteSpan(c.combinedHash)});
    if (c.outcome == O::EncryptedHashMismatch) return log.printf(words.encryptedHashMismatch), false;
    if (c.outcome == O::ReadFailedOpening) return log.joined("\tReadFile failure: ", *c.error), false;
    if (c.outcome == O::BlockFailed) return log.joined(words.blockFailure, *c.error), false;
    if (c.outcome == O::DecryptFailed) return log.joined(words.decryptFailure, *c.error), false;
    log.printf("\tDecrypted file in memory successfully");
    log.printf("\tCombined File's (Decrypted one) hash: %x", {ConstByteSpan(c.plainHash)});
    // Any outcome not tested by this point counts as a pass, so a new failure outcome needs its
    // own test above.
    if (c.outcome == O::OriginalHashMismatch) return log.printf(words.originalHashMismatch), false;
    log.printf(messages::kCombinationPasses, {static_cast<int>(group.size())});
    return true;
}

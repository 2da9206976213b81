#include "stages/narration.h"
#include "messages/messages.h"
#include "report/log.h"

using shares::firstNumber;
using shares::secondNumber;

bool tellStopped() {
    tlog::tool().printf(messages::kStopped);
    return false;
}

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

bool tellFailedAt(const char* label, const Error& error, const std::string& what) {
    tlog::tool().joined(label, Error{error.text + " (" + what + ")"});
    return false;
}

void tellKeyPairRefused(int kp) {
    tlog::tool().printf(messages::kKeyPairRefused, {firstNumber(kp), secondNumber(kp)});
}

void tellFilePairRefused(int fp) {
    tlog::tool().printf(messages::kFilePairRefused, {firstNumber(fp), secondNumber(fp)});
}

bool tellKeyPair(const PairEngine::KeyPair& key, int kp) {
    using K = PairEngine::KeyPair::Outcome;
    if (key.outcome == K::CannotCombine) panic("tellKeyPair: the key pair did not combine");
    auto& log = tlog::tool();
    log.printf(messages::kKeyPairCombined, {firstNumber(kp), secondNumber(kp)});
    if (key.outcome == K::TooShort) {
        log.printf("\tThe combined secret key is too short: %d bytes", {static_cast<int>(key.recordSize)});
        return false;
    }
    if (key.outcome == K::CipherFailed) return log.joined("\tCipher failure: ", *key.error), false;
    log.printf("\tOriginal File's hash: %x", {key.fields.OrigFileHash});
    log.printf("\tEncrypted File's hash: %x", {key.fields.EncryptedFileHash});
    return true;
}

bool tellCombination(const PairEngine::Combination& c, int fp, const CombinationWords& words) {
    using O = PairEngine::Combination::Outcome;
    if (c.outcome == O::CannotCombine || c.outcome == O::Stopped) panic("tellCombination: no combination to tell");
    auto& log = tlog::tool();
    log.printf(messages::kFilePairCombined, {firstNumber(fp), secondNumber(fp)});
    if (c.outcome == O::ReadFailedHashing) return log.joined("\tReadFile failure: ", *c.error), false;
    log.printf("\tCombined File's (Encrypted one) hash: %x", {ConstByteSpan(c.combinedHash)});
    if (c.outcome == O::EncryptedHashMismatch) return log.printf(words.encryptedHashMismatch), false;
    if (c.outcome == O::ReadFailedOpening) return log.joined("\tReadFile failure: ", *c.error), false;
    if (c.outcome == O::BlockFailed) return log.joined(words.blockFailure, *c.error), false;
    if (c.outcome == O::DecryptFailed) return log.joined(words.decryptFailure, *c.error), false;
    log.printf("\tDecrypted file in memory successfully");
    log.printf("\tCombined File's (Decrypted one) hash: %x", {ConstByteSpan(c.plainHash)});
    if (c.outcome == O::OriginalHashMismatch) return log.printf(words.originalHashMismatch), false;
    log.printf(messages::kCombinationPasses, {share_set::kThreshold});
    return true;
}

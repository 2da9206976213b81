// SPLIT, stage three: read the six shares back from disk and prove that every
// pair of key shares with every pair of file shares restores the file. It
// only reads; the first failure ends it.
#include "log.h"
#include "pair_engine.h"
#include "pipelines.h"

using namespace shares;
using share_set::ShareSet;

namespace {

// Tells one combination's verdict; false when it failed.
bool narrate(const PairEngine::Combination& c, int fp) {
    using O = PairEngine::Combination::Outcome;
    auto& log = tlog::tool();
    if (c.outcome == O::CannotCombine) return log.Joined("\tCombine failure: ", *c.error), false;
    log.Printf("\tCombined File Share %d and File Share %d successfully", {firstNumber(fp), secondNumber(fp)});
    if (c.outcome == O::ReadFailedHashing) return log.Joined("\tReadFile failure: ", *c.error), false;
    log.Printf("\tCombined File's (Encrypted one) hash: %x", {ConstByteSpan(c.combinedHash)});
    if (c.outcome == O::EncryptedHashMismatch) return log.Printf("\tEncrypted File Hash mismatch!"), false;
    if (c.outcome == O::ReadFailedOpening) return log.Joined("\tReadFile failure: ", *c.error), false;
    if (c.outcome == O::BlockFailed) return log.Joined("\t Block failure: ", *c.error), false;
    if (c.outcome == O::DecryptFailed) return log.Joined("\tDecrypt failure", *c.error), false;
    log.Printf("\tDecrypted file in memory successfully");
    log.Printf("\tCombined File's (Decrypted one) hash: %x", {ConstByteSpan(c.plainHash)});
    if (c.outcome == O::OriginalHashMismatch) return log.Printf("\tOriginal File Hash mismatch!"), false;
    log.Printf("\tVerified that Original File can be re-created using 2 shares");
    log.Printf("\tGreat!");
    return true;
}

}  // namespace

bool CombineAndVerifySplittedFiles(const ShareSet& set) {
    auto& log = tlog::tool();
    Found found;
    static constexpr const char* keyRead[] = {"\tRead Key Share 1 from disk successfully",
                                              "\tRead Key Share 2 from disk successfully",
                                              "\tRead Key Share 3 from disk successfully"};
    for (int n = 1; n <= 3; ++n) {
        auto share = readKeyShare(set.keyPath(n));
        if (!share) return log.Joined("\tReadFile failure: ", share.error()), false;
        found.keys[n - 1] = std::move(*share);
        log.Printf(keyRead[n - 1]);
    }
    static constexpr const char* fileRead[] = {"\tRead File Share 1 from disk successfully",
                                               "\tRead File Share 2 from disk successfully",
                                               "\tRead File Share 3 from disk successfully"};
    for (int n = 1; n <= 3; ++n) {
        auto share = openFileShare(set.filePath(n));
        if (!share) return log.Joined("\tReadFile failure: ", share.error()), false;
        found.files[n - 1] = std::move(*share);
        log.Printf(fileRead[n - 1]);
    }

    PairEngine engine = PairEngine::forVerification(std::move(found));
    using K = PairEngine::KeyPair::Outcome;
    for (int kp = 0; kp < kPairCount; ++kp) {
        const PairEngine::KeyPair key = engine.keyPair(kp);
        if (key.outcome == K::CannotCombine) log.Fatal(*key.error);
        log.Printf("\tCombined Key Share %d and Key Share %d successfully", {firstNumber(kp), secondNumber(kp)});
        if (key.outcome == K::TooShort)
            return log.Printf("\tThe combined secret key is too short: %d bytes", {static_cast<int>(key.recordSize)}), false;
        if (key.outcome == K::CipherFailed) return log.Joined("\tCipher failure: ", *key.error), false;
        log.Printf("\tOriginal File's hash: %x", {key.fields.OrigFileHash});
        log.Printf("\tEncrypted File's hash: %x", {key.fields.EncryptedFileHash});
        for (int fp = 0; fp < kPairCount; ++fp)
            if (!narrate(engine.combination(kp, fp), fp)) return false;
    }

    log.Printf("\tList of files created:");
    log.Printf("\tKey Share 1: %s", {set.keyPath(1)});
    log.Printf("\tKey Share 2: %s", {set.keyPath(2)});
    log.Printf("\tKey Share 3: %s\n", {set.keyPath(3)});
    log.Printf("\tFile Share 1: %s", {set.filePath(1)});
    log.Printf("\tFile Share 2: %s", {set.filePath(2)});
    log.Printf("\tFile Share 3: %s\n", {set.filePath(3)});
    log.Printf("\tSuccessfully verified all combinations to re-generate the original file");
    log.Printf("\tGreat!");
    return true;
}

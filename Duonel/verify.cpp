// SPLIT, stage three: read the six shares back from disk and prove that every
// pair of key shares with every pair of file shares restores the file. It
// only reads; the first failure ends it.
#include "log.h"
#include "pair_search.h"
#include "pipelines.h"
#include "shamir.h"
#include "share_set.h"

using namespace share_set;
using namespace pair_search;

namespace {

// One file pair under one key pair: combine, hash, decrypt, hash.
bool verifyCombination(Search& search, int kp, int fp, const KeyRecordFields& fields) {
    auto& log = tlog::tool();
    if (auto s = search.checkFilePair(fp); !s) return log.Joined("\tCombine failure: ", s.error()), false;
    log.Printf("\tCombined File Share %d and File Share %d successfully", {firstNumber(fp), secondNumber(fp)});
    auto checkSum1 = search.combinedHash(fp, kp);
    if (!checkSum1) return log.Joined("\tReadFile failure: ", checkSum1.error()), false;
    log.Printf("\tCombined File's (Encrypted one) hash: %x", {ConstByteSpan(*checkSum1)});
    if (!std::ranges::equal(*checkSum1, fields.EncryptedFileHash))
        return log.Printf("\tEncrypted File Hash mismatch!"), false;
    auto opened = search.open(kp, fp);
    if (!opened) return log.Joined("\tReadFile failure: ", opened.error()), false;
    if ((*opened)->blockError) return log.Joined("\t Block failure: ", *(*opened)->blockError), false;
    if ((*opened)->decryptError) return log.Joined("\tDecrypt failure", *(*opened)->decryptError), false;
    log.Printf("\tDecrypted file in memory successfully");
    log.Printf("\tCombined File's (Decrypted one) hash: %x", {ConstByteSpan((*opened)->plainHash)});
    if (!std::ranges::equal((*opened)->plainHash, fields.OrigFileHash))
        return log.Printf("\tOriginal File Hash mismatch!"), false;
    log.Printf("\tVerified that Original File can be re-created using 2 shares");
    log.Printf("\tGreat!");
    return true;
}

}  // namespace

bool CombineAndVerifySplittedFiles(const std::string& FileName) {
    auto& log = tlog::tool();
    std::array<std::string, 3> keyPaths, filePaths;
    for (int n = 1; n <= 3; ++n) {
        keyPaths[n - 1] = sharePath(ShareFolderNames[n - 1], Kind::Key, n, FileName);
        filePaths[n - 1] = sharePath(ShareFolderNames[n - 1], Kind::File, n, FileName);
    }

    std::array<std::optional<Bytes>, 3> keyShares;
    static constexpr const char* keyRead[] = {"\tRead Key Share 1 from disk successfully",
                                              "\tRead Key Share 2 from disk successfully",
                                              "\tRead Key Share 3 from disk successfully"};
    for (int i = 0; i < 3; ++i) {
        auto ReadShare = platform::readWholeFile(keyPaths[i], MaxKeyShareSize);
        if (!ReadShare) return log.Joined("\tReadFile failure: ", ReadShare.error()), false;
        keyShares[i] = std::move(*ReadShare);
        log.Printf(keyRead[i]);
    }
    std::array<std::optional<ShareFile>, 3> fileShares;
    static constexpr const char* fileRead[] = {"\tRead File Share 1 from disk successfully",
                                               "\tRead File Share 2 from disk successfully",
                                               "\tRead File Share 3 from disk successfully"};
    for (int i = 0; i < 3; ++i) {
        auto f = platform::File::openRead(filePaths[i]);
        if (!f) return log.Joined("\tReadFile failure: ", f.error()), false;
        auto size = f->size();
        if (!size) return log.Joined("\tReadFile failure: ", size.error()), false;
        fileShares[i] = ShareFile{std::move(*f), *size};
        log.Printf(fileRead[i]);
    }

    Search search(std::move(keyShares), std::move(fileShares), "");
    for (int kp = 0; kp < 3; ++kp) {
        auto info = search.combineKeyPair(kp);
        if (!info) log.Fatal(info.error());
        log.Printf("\tCombined Key Share %d and Key Share %d successfully", {firstNumber(kp), secondNumber(kp)});
        if (search.recordTooShort(kp)) {
            log.Printf("\tThe combined secret key is too short: %d bytes", {static_cast<int>((*info)->SecretBytes.size())});
            return false;
        }
        if (auto s = search.makeCipher(kp); !s) return log.Joined("\tCipher failure: ", s.error()), false;
        const KeyRecordFields& fields = (*info)->fields;
        log.Printf("\tOriginal File's hash: %x", {fields.OrigFileHash});
        log.Printf("\tEncrypted File's hash: %x", {fields.EncryptedFileHash});
        for (int fp = 0; fp < 3; ++fp)
            if (!verifyCombination(search, kp, fp, fields)) return false;
    }

    log.Printf("\tList of files created:");
    log.Printf("\tKey Share 1: %s", {keyPaths[0]});
    log.Printf("\tKey Share 2: %s", {keyPaths[1]});
    log.Printf("\tKey Share 3: %s\n", {keyPaths[2]});
    log.Printf("\tFile Share 1: %s", {filePaths[0]});
    log.Printf("\tFile Share 2: %s", {filePaths[1]});
    log.Printf("\tFile Share 3: %s\n", {filePaths[2]});
    log.Printf("\tSuccessfully verified all combinations to re-generate the original file");
    log.Printf("\tGreat!");
    return true;
}

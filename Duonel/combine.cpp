// COMBINE: restore the original file from whatever shares of its set are
// present, trying key pairs and file pairs in order until one combination
// passes every check.
//
// The restored bytes go to a temporary file beside the final one and take
// its name only once the candidate has passed every check and the file is
// complete and on disk; an existing file of that name is otherwise left as it
// was.
#include "log.h"
#include "pair_search.h"
#include "pipelines.h"
#include "share_set.h"

using namespace share_set;
using namespace pair_search;

namespace {

// The restored file must land in the working folder under a plain name.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

enum class Try { Restored, Failed };

// One file pair under one key pair: combine, hash, decrypt, hash, write.
Try tryCombination(Search& search, int kp, int fp, const KeyRecordFields& fields, const std::string& FileName) {
    auto& log = tlog::tool();
    if (auto s = search.checkFilePair(fp); !s) {
        log.Printf("\tCould not combine File Share %d and File Share %d", {firstNumber(fp), secondNumber(fp)});
        return Try::Failed;
    }
    log.Printf("\tCombined File Share %d and File Share %d successfully", {firstNumber(fp), secondNumber(fp)});
    auto checkSum1 = search.combinedHash(fp, kp);
    if (!checkSum1) return log.Joined("\tReadFile failure: ", checkSum1.error()), Try::Failed;
    log.Printf("\tCombined File's (Encrypted one) hash: %x", {ConstByteSpan(*checkSum1)});
    if (!std::ranges::equal(*checkSum1, fields.EncryptedFileHash))
        return log.Printf("\tEncryptedFileHash mismatch!"), Try::Failed;
    auto opened = search.open(kp, fp);
    if (!opened) return log.Joined("\tReadFile failure: ", opened.error()), Try::Failed;
    Opened& o = **opened;
    if (o.blockError) return log.Joined("Block failure: ", *o.blockError), Try::Failed;
    if (o.decryptError) return log.Joined("\tDecrypt failure: ", *o.decryptError), Try::Failed;
    log.Printf("\tDecrypted file in memory successfully");
    log.Printf("\tCombined File's (Decrypted one) hash: %x", {ConstByteSpan(o.plainHash)});
    if (!std::ranges::equal(o.plainHash, fields.OrigFileHash)) return log.Printf("\tOrigFileHash mismatch!"), Try::Failed;
    log.Printf("\tVerified that Original File can be re-created using 2 shares");
    Status written = o.writeError ? Status(fail(*o.writeError)) : o.output->commit();
    if (!written) return log.Joined("\tWriteFile failure: ", written.error()), Try::Failed;
    log.Printf("\tRe-created the original file successfully: %s", {FileName});
    log.Printf("\tGreat!");
    return Try::Restored;
}

}  // namespace

bool CombineFiles(const std::string& FolderName) {
    auto& log = tlog::tool();
    if (FolderName.compare(0, 4, FolderWord) != 0 || FolderName.size() < 4) {
        log.Printf("\tFolder Name should start with %s but it is: %s", {FolderWord, FolderName});
        return false;
    }
    const std::size_t underscore = FolderName.find('_');
    if (underscore == std::string::npos) {
        log.Printf("\tFolder Name is not in expected format: %s", {FolderName});
        return false;
    }
    const std::string FolderSuffix = FolderName.substr(underscore + 1);
    std::string FileName = FolderSuffix;
    for (char& c : FileName)
        if (c == '_') c = '.';
    if (!isPlainName(FileName)) {
        log.Printf("\tFolder Name does not name a file in this folder: %s", {FolderName});
        return false;
    }

    std::array<std::optional<Bytes>, 3> keyShares;
    static constexpr const char* keyMissing[] = {"\tCould not read Key Share 1 from disk: %s",
                                                 "\tCould not read Key Share 2 from disk: %s",
                                                 "\tCould not read Key Share 3 from disk: %s"};
    static constexpr const char* keyRead[] = {"\tRead Key Share 1 from disk successfully: %s",
                                              "\tRead Key Share 2 from disk successfully: %s",
                                              "\tRead Key Share 3 from disk successfully: %s"};
    int keyCount = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::string FileNameForKeyShare = sharePath(folderName(n, FolderSuffix), Kind::Key, n, FileName);
        auto share = platform::readWholeFile(FileNameForKeyShare, MaxKeyShareSize);
        if (!share) {
            log.Printf(keyMissing[n - 1], {FileNameForKeyShare});
            continue;
        }
        keyShares[n - 1] = std::move(*share);
        ++keyCount;
        log.Printf(keyRead[n - 1], {FileNameForKeyShare});
    }
    if (keyCount < 2) {
        log.Printf("\tAt Least Two Key Shares are required to re-generate original file");
        return false;
    }

    std::array<std::optional<ShareFile>, 3> fileShares;
    static constexpr const char* fileMissing[] = {"\tCould not read File Share 1 from disk: %s",
                                                  "\tCould not read File Share 2 from disk: %s",
                                                  "\tCould not read File Share 3 from disk: %s"};
    static constexpr const char* fileRead[] = {"\tRead File Share 1 from disk successfully: %s",
                                               "\tRead File Share 2 from disk successfully: %s",
                                               "\tRead File Share 3 from disk successfully: %s"};
    int fileCount = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::string FileNameForFileShare = sharePath(folderName(n, FolderSuffix), Kind::File, n, FileName);
        auto f = platform::File::openRead(FileNameForFileShare);
        auto size = f ? f->size() : Result<std::uint64_t>(fail(f.error()));
        if (!size) {
            log.Printf(fileMissing[n - 1], {FileNameForFileShare});
            continue;
        }
        fileShares[n - 1] = ShareFile{std::move(*f), *size};
        ++fileCount;
        log.Printf(fileRead[n - 1], {FileNameForFileShare});
    }
    if (fileCount < 2) {
        log.Printf("\tAt Least Two File Shares are required to re-generate original file");
        return false;
    }

    Search search(std::move(keyShares), std::move(fileShares), FileName);
    for (int kp = 0; kp < 3; ++kp) {
        if (!search.keyPairPresent(kp)) continue;
        auto info = search.combineKeyPair(kp);
        if (!info) {
            log.Printf("\tCould not combine Key Share %d and Key Share %d", {firstNumber(kp), secondNumber(kp)});
            continue;
        }
        log.Printf("\tCombined Key Share %d and Key Share %d successfully", {firstNumber(kp), secondNumber(kp)});
        if (search.recordTooShort(kp)) {
            log.Printf("\tThe combined secret key is too short: %d bytes", {static_cast<int>((*info)->SecretBytes.size())});
            continue;
        }
        if (auto s = search.makeCipher(kp); !s) return log.Joined("\tCipher failure: ", s.error()), false;
        const KeyRecordFields& fields = (*info)->fields;
        log.Printf("\tOriginal File's hash: %x", {fields.OrigFileHash});
        log.Printf("\tEncrypted File's hash: %x", {fields.EncryptedFileHash});
        for (int fp = 0; fp < 3; ++fp) {
            if (!search.filePairPresent(fp)) continue;
            if (tryCombination(search, kp, fp, fields, FileName) == Try::Restored) return true;
        }
    }
    return false;
}

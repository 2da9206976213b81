// COMBINE: restore the original file from whatever shares of its set are
// present, trying key pairs and file pairs in order until one combination
// passes every check.
//
// The restored bytes go to a temporary file beside the final one and take
// its name only once the candidate has passed every check and the file is
// complete and on disk; an existing file of that name is otherwise left as it
// was.
#include "log.h"
#include "narration.h"
#include "pipelines.h"
#include "progress.h"

#include <optional>

using namespace shares;
using share_set::ShareSet;

namespace {

// The share set a folder name stands for, or nothing (the reason logged).
// The file's name is the folder's suffix with every "_" turned into ".";
// since a name may hold "_" of its own, which the folder's name cannot tell
// from a ".", a set with no share file under that name is looked up by the
// share files that are there.
std::optional<ShareSet> shareSetOf(const std::string& FolderName) {
    auto& log = tlog::tool();
    const std::string_view word = share_set::kFolderWord;
    if (FolderName.compare(0, word.size(), word) != 0 || FolderName.size() < word.size()) {
        log.printf("\tFolder Name should start with %s but it is: %s", {word, FolderName});
        return std::nullopt;
    }
    const std::size_t underscore = FolderName.find('_');
    if (underscore == std::string::npos) {
        log.printf("\tFolder Name is not in expected format: %s", {FolderName});
        return std::nullopt;
    }
    const std::string FolderSuffix = FolderName.substr(underscore + 1);
    std::string FileName = FolderSuffix;
    for (char& c : FileName)
        if (c == '_') c = '.';
    const ShareSet derived = ShareSet::inFolders(FolderSuffix, FileName);
    const bool plain = share_set::namesAFileHere(FileName);
    if (plain && anySharePresent(derived)) return derived;
    // Only the share folders of this set are looked into: a suffix with a
    // path in it names no share set.
    std::vector<std::string> names;
    if (FolderSuffix.find_first_of("/\\") == std::string::npos) names = namesWithSharesIn(derived, FolderSuffix);
    if (names.size() == 1) return ShareSet::inFolders(FolderSuffix, names.front());
    if (names.size() > 1) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        log.printf("\tThe share folders hold the shares of more than one file: %s", {list});
        return std::nullopt;
    }
    if (!plain) {
        log.printf("\tFolder Name does not name a file in this folder: %s", {FolderName});
        return std::nullopt;
    }
    return derived;
}

// Reads the shares of one kind, logging each; false when fewer than two
// could be read.
template <class Read, class Slots>
bool readShares(const ShareSet& set, share_set::Kind kind, Read read, Slots& slots,
                const char* const (&missing)[3], const char* const (&readOk)[3]) {
    auto& log = tlog::tool();
    int count = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::string path = set.path(kind, n);
        auto share = read(path);
        if (!share) {
            log.printf(missing[n - 1], {path});
            continue;
        }
        slots[n - 1] = std::move(*share);
        ++count;
        log.printf(readOk[n - 1], {path});
    }
    return count >= 2;
}

constexpr CombinationWords kWords{"\tEncryptedFileHash mismatch!", "Block failure: ", "\tDecrypt failure: ",
                                  "\tOrigFileHash mismatch!"};

// Tells one combination and, when it passed, moves the restored file into
// place; true once the file is there.
bool restoreWith(const PairEngine::Combination& c, int fp, const std::string& FileName) {
    auto& log = tlog::tool();
    if (c.outcome == PairEngine::Combination::Outcome::CannotCombine) {
        log.printf("\tCould not combine File Share %d and File Share %d", {firstNumber(fp), secondNumber(fp)});
        return false;
    }
    if (!tellCombination(c, fp, kWords)) return false;
    const Status written = c.outputError ? Status(fail(*c.outputError)) : c.output->commit();
    if (!written) return log.joined("\tWriteFile failure: ", written.error()), false;
    log.printf("\tRe-created the original file successfully: %s", {FileName});
    log.printf("\tGreat!");
    return true;
}

}  // namespace

bool CombineFiles(const std::string& FolderName) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped();
    const std::optional<ShareSet> set = shareSetOf(FolderName);
    if (!set) return false;

    Found found;
    static constexpr const char* keyMissing[] = {"\tCould not read Key Share 1 from disk: %s",
                                                 "\tCould not read Key Share 2 from disk: %s",
                                                 "\tCould not read Key Share 3 from disk: %s"};
    static constexpr const char* keyRead[] = {"\tRead Key Share 1 from disk successfully: %s",
                                              "\tRead Key Share 2 from disk successfully: %s",
                                              "\tRead Key Share 3 from disk successfully: %s"};
    if (!readShares(*set, share_set::Kind::Key, readKeyShare, found.keys, keyMissing, keyRead)) {
        log.printf("\tAt Least Two Key Shares are required to re-generate original file");
        return false;
    }
    static constexpr const char* fileMissing[] = {"\tCould not read File Share 1 from disk: %s",
                                                  "\tCould not read File Share 2 from disk: %s",
                                                  "\tCould not read File Share 3 from disk: %s"};
    static constexpr const char* fileRead[] = {"\tRead File Share 1 from disk successfully: %s",
                                               "\tRead File Share 2 from disk successfully: %s",
                                               "\tRead File Share 3 from disk successfully: %s"};
    if (!readShares(*set, share_set::Kind::File, openFileShare, found.files, fileMissing, fileRead)) {
        log.printf("\tAt Least Two File Shares are required to re-generate original file");
        return false;
    }

    // A restore of an intact set reads two file shares once.
    progress::tool().expect(2 * (found.files[0] ? found.files[0]->size : found.files[1]->size));
    PairEngine engine = PairEngine::forRestore(std::move(found), set->name());
    using K = PairEngine::KeyPair::Outcome;
    for (int kp = 0; kp < kPairCount; ++kp) {
        if (!engine.keyPairPresent(kp)) continue;
        const PairEngine::KeyPair key = engine.keyPair(kp);
        if (key.outcome == K::CannotCombine) {
            log.printf("\tCould not combine Key Share %d and Key Share %d", {firstNumber(kp), secondNumber(kp)});
            continue;
        }
        if (!tellKeyPair(key, kp)) {
            // A record too short to use leaves the next key pair to try; a
            // cipher that cannot be made from a key ends the restore.
            if (key.outcome == K::CipherFailed) return false;
            continue;
        }
        for (int fp = 0; fp < kPairCount; ++fp) {
            if (!engine.filePairPresent(fp)) continue;
            const PairEngine::Combination c = engine.combination(kp, fp);
            if (c.outcome == PairEngine::Combination::Outcome::Stopped) return tellStopped();
            if (restoreWith(c, fp, set->name())) return true;
            engine.dropStagedOutputs();
        }
    }
    return false;
}

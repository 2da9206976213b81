// SPLIT, stages one and two: create the share folders, then encrypt the file,
// split it and the key record into the set's shares (three each, by
// default), prove every step and write the share files.
//
// The file streams through once (split_pass.h). Every step's outcome is known
// when the pass ends, and only then is the log written, in the order of the
// steps; the file shares are staged under temporary names during the pass and
// move to their final names only after the proofs have passed.
#include "core/shamir.h"
#include "crypto/crypto.h"
#include "messages/messages.h"
#include "messages/variables.h"
#include "passes/file_source.h"
#include "passes/split_pass.h"
#include "passes/staged_file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/key_record.h"
#include "stages/narration.h"
#include "stages/stages.h"

using share_set::ShareSet;

namespace {

// The split's record of the file being split. The file itself streams
// through; this keeps what outlives the pass.
struct FileInfo {
    std::string Name;
    std::uint64_t PlainSize = 0;
    crypto::Digest Hash{};
    crypto::Digest HashOfEncrypted{};
    std::string HashStr;
};

// Logs the outcome of the read, the encryption, the self-test and the split
// in order; false at the first failure.
bool reportPass(const split_pass::Outcome& o, FileInfo& info, int shares) {
    auto& log = tlog::tool();
    if (o.readError) return log.joined("\tReadFile failure: ", *o.readError), false;
    info.PlainSize = o.plainSize;
    info.Hash = o.Hash;
    info.HashStr = toHex(info.Hash);
    log.printf(messages::kOriginalHash, {info.HashStr});
    if (o.keyError) return log.joined("\tCannot get random values ", *o.keyError), false;
    log.printf("\tCreated a 256-bit random AES key");
    if (o.cipherError) return log.joined("\tCannot initialize cipher ", *o.cipherError), false;
    log.printf("\tInitialized the AES 256-bit cipher successfully");
    if (o.nonceError) return log.joined("\tCannot get random values ", *o.nonceError), false;
    log.printf("\tCreated a 96-bit random nonce");
    if (o.blockError) return log.joined("\nBlock failure ", *o.blockError), false;
    log.printf("\tEncrypted the original file in memory");
    if (o.decryptError) return log.joined("\nCannot decrypt ", *o.decryptError), false;
    log.printf("\tDecrypted the file in memory successfully");
    if (!o.decryptedMatches) return log.printf("\nOriginal file's hash does not match after encrypt/decrypt "), false;
    log.printf("\tVerified that the decrypted file is identical to the original file");
    info.HashOfEncrypted = o.HashOfEncrypted;
    log.printf("\tEncrypted file's hash is: %s", {toHex(info.HashOfEncrypted)});
    if (o.splitError) return log.joined("\nSplit error ", *o.splitError), false;
    log.printf("\tSplitted the encrypted file into %d shares in memory successfully", {shares});
    log.printf("\tCombined %d shares in memory successfully", {shares});
    if (!o.combinedMatches) return log.printf("\tFile Split Combine CheckSums Do Not Match"), false;
    log.printf("\tVerified that the combined file is identical to the encrypted file");
    return true;
}

// A split to places of their own that fails says first where it failed and what it
// wrote stays in which place (a share written is never removed), so that a
// user who sees one of the places need not search the others; the failure's
// own entry, with the system's words, comes last, as in every failure. A
// replacement's new set goes as a whole after a failure (its caller removes
// it), and the earlier set is what stays: nothing to tell.
void tellWhereFirst(const ShareSet& set, const std::string& where) {
    if (!set.inPlaces() || set.marked()) return;
    auto& log = tlog::tool();
    log.printf("\tThe failure was at %s", {where});
    std::string shares, folders;
    for (int n = 1; n <= set.shares(); ++n) {
        bool any = false;
        for (const auto& [word, path] : {std::pair{"Key", set.keyPath(n)}, std::pair{"File", set.filePath(n)}}) {
            if (!platform::exists(path)) continue;
            shares += (shares.empty() ? "" : ", ") + std::string(word) + " Share " + std::to_string(n) + ": " + path;
            any = true;
        }
        if (any) folders += (folders.empty() ? "" : ", ") + set.folder(n);
    }
    if (shares.empty()) return log.printf("\tNothing was left in any place; choose another place or ask for access there");
    log.printf("\tWhat was written stays where it is (%s): delete these share folders before protecting the file again: %s",
               {shares, folders});
}

// The entry for file share n written: the third one's words have always
// stood in this order.
const char* fileShareWritten(int n) {
    return n == 3 ? "\tFile Share %d to written disk successfully: %s" : "\tFile Share %d written to disk successfully: %s";
}

bool placeFileShares(split_pass::Outcome& o, const ShareSet& set) {
    auto& log = tlog::tool();
    for (int n = 1; n <= set.shares(); ++n) {
        std::optional<Error> e = o.writeError[n - 1];
        if (!e) {
            if (auto s = o.fileShares[n - 1].commit(); !s) e = s.error();
        }
        if (e) {
            tellWhereFirst(set, "File Share " + std::to_string(n) + ": " + set.filePath(n));
            return log.joined("\tWriteFile faliure: ", *e), false;
        }
        log.printf(fileShareWritten(n), {n, set.filePath(n)});
    }
    return true;
}

// The key record, its proven split and the key shares.
bool splitKeyRecord(const split_pass::Outcome& o, const FileInfo& info, const ShareSet& set, unsigned perm) {
    auto& log = tlog::tool();
    auto SecretToShare = share_set::makeKeyRecord(o.AesKey, o.nonce, info.Hash, info.HashOfEncrypted);
    if (!SecretToShare) return log.joined("\tCannot get random values ", SecretToShare.error()), false;
    log.printf("\tAdded some random bytes to the secret key");

    const crypto::Digest checkSum1 = crypto::sha256(*SecretToShare);
    const int shares = set.shares();
    auto KeyShares = shamir::Split(*SecretToShare, shares, set.shape().threshold);
    if (!KeyShares) return log.joined("\tSplit failure: ", KeyShares.error()), false;
    log.printf("\tSplitted the secret key into %d shares in memory successfully", {shares});
    auto combined = shamir::Combine(*KeyShares);
    if (!combined) return log.joined("\tCombine failure: ", combined.error()), false;
    log.printf("\tCombined %d shares in memory successfully", {shares});
    const crypto::Digest checkSum2 = crypto::sha256(*combined);
    if (checkSum1 != checkSum2) return log.printf("\tSecret Split Combine Checksums Do Not Match"), false;
    log.printf("\tVerified that the combined secret is identical to the original one");

    for (int n = 1; n <= shares; ++n) {
        if (auto s = writeFileStaged(set.keyPath(n), (*KeyShares)[static_cast<std::size_t>(n - 1)], perm, true); !s) {
            tellWhereFirst(set, "Key Share " + std::to_string(n) + ": " + set.keyPath(n));
            return log.joined("\tWriteFile falure: ", s.error()), false;
        }
        log.printf("\tSecret Share %d written to disk successfully: %s", {n, set.keyPath(n)});
    }
    log.printf("\tThe File and the Secret Key are splitted into %d shares successfully", {shares});
    log.printf("\tGreat!");
    return true;
}


// A split that fails or is stopped leaves nothing behind of its own, so
// that the next one can start: the share folders this run made (folders
// 1 to `made`, all of them when it is not said) go while they hold nothing
// else, and their removal is made durable. Nothing that was written goes.
void removeShareFolders(const ShareSet& set, std::optional<int> upTo = std::nullopt) {
    const int made = upTo.value_or(set.shares());
    for (int n = made; n >= 1; --n) (void)platform::removeEmptyFolder(set.folder(n));
    for (int n = 1; n <= made; ++n) (void)platform::flushFolder(share_set::folderOf(set.folder(n)));
}

// The permission bits of the file to protect, which decide who may read
// what is made from it; when it cannot be opened, the split fails when it
// reads it, and the folders are made as they would be otherwise.
unsigned originalPermissions(const ShareSet& set) {
    auto file = platform::File::openRead(set.name());
    auto perm = file ? file->permissions() : Result<unsigned>(fail(file.error()));
    return perm ? *perm : share_set::kFolderPermissions;
}

// Whether the share folders and files fit the file system's limits; said
// before anything is made, rather than as a creation that fails.
Status namesFit(const ShareSet& set) {
    for (int n = 1; n <= set.shares(); ++n) {
        if (auto s = platform::fitsLimits(set.folder(n), true); !s)
            return fail("the share folder name would be too long: " + s.error().text);
        for (const std::string& file : {set.keyPath(n), set.filePath(n)})
            if (auto s = platform::fitsLimits(file, false); !s)
                return fail("the share file name would be too long: " + s.error().text);
    }
    return {};
}

}  // namespace

std::optional<ShareSet> ShareFoldersToMake(const std::string& FileName, const std::vector<std::string>& places,
                                           const share_set::Shape& shape) {
    if (places.empty()) return ShareSet::ofFile(FileName, {}, shape);
    auto& log = tlog::tool();
    const auto refuse = [&](const std::string& why) {
        log.joined("\tFolder creation failure: ", Error{why});
        return std::nullopt;
    };
    if (places.size() != static_cast<std::size_t>(shape.shares)) {
        const std::string count = messages::countWord(shape.shares);
        return refuse(std::string(messages::kShareFoldersVariable.name) + " lists " + std::to_string(places.size()) +
                      (places.size() == 1 ? " folder" : " folders") + "; a split puts its " + count +
                      " share folders into exactly " + count + ", one each");
    }
    for (const std::string& place : places)
        if (auto s = platform::isFolder(place); !s) return refuse("cannot put a share folder into " + place + ": " + s.error().text);
    const ShareSet set = ShareSet::ofFile(FileName, places, shape);
    // Nothing is made anywhere while one of the places cannot take its
    // folder: an earlier protection's folder in one place stops the split
    // here, not after the others were made.
    std::vector<std::string> there;
    for (int n = 1; n <= set.shares(); ++n)
        if (platform::exists(set.folder(n))) there.push_back(set.folder(n));
    if (there.empty()) return set;
    return refuse(listed(there) + (there.size() == 1 ? " already exists" : " already exist"));
}

bool CreateShareFolders(const ShareSet& set) {
    auto& log = tlog::tool();
    // The share folders go beside the file, and only beside it: a name with
    // a path in it could put them (and the key shares) anywhere.
    if (!share_set::namesAFileHere(set.name())) {
        log.joined("\tFolder creation failure: ",
                   Error{"\"" + set.name() + "\" does not name a file in this folder"});
        return false;
    }
    if (auto s = namesFit(set); !s) return log.joined("\tFolder creation failure: ", s.error()), false;
    const unsigned perm = share_set::folderPermissionsFor(originalPermissions(set));
    for (int n = 1; n <= set.shares(); ++n) {
        // Only the folders made here are this run's.
        if (platform::interrupted()) return removeShareFolders(set, n - 1), tellStopped();
        if (auto s = platform::createFolder(set.folder(n), perm); !s) {
            tellWhereFirst(set, "Share Folder " + std::to_string(n) + ": " + set.folder(n));
            log.joined("\tFolder creation failure: ", s.error());
            removeShareFolders(set, n - 1);
            return false;
        }
        log.printf(messages::kShareFolderCreated, {n, set.folder(n)});
    }
    // The new folders must survive a power loss before the shares in them
    // count as written.
    for (int n = 1; n <= set.shares(); ++n) {
        if (auto s = platform::flushFolder(share_set::folderOf(set.folder(n))); !s) {
            log.joined("\tFolder creation failure: ", s.error());
            removeShareFolders(set);
            return false;
        }
    }
    log.printf("\tGreat!");
    return true;
}

namespace {

// The pass over what is protected, and what follows it: the file shares
// placed and the key record split, or false with the failure told.
bool splitSource(const ShareSet& set, Source& source, unsigned perm) {
    FileInfo origFile;
    origFile.Name = set.name();
    split_pass::Outcome outcome = split_pass::run(source, set, perm);
    if (outcome.stopped || platform::interrupted()) {
        for (auto& share : outcome.fileShares) share.discard();
        return tellStopped();
    }
    // A stream's work is known once it is read: the pass, and the
    // verification's reading of every file share.
    if (!source.size())
        progress::tool().expect(outcome.plainSize +
                                static_cast<std::uint64_t>(set.shares()) * (outcome.plainSize + crypto::kTagSize));
    if (!reportPass(outcome, origFile, set.shares())) return false;
    // Once the file shares are placed, the key shares follow at once (they
    // take milliseconds): a stop asked for now takes effect at the next
    // stage, rather than leave half a set behind.
    if (!placeFileShares(outcome, set)) return false;
    return splitKeyRecord(outcome, origFile, set, perm);
}

bool splitFile(const ShareSet& set) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped();

    // Other programs may read the file meanwhile, but not write it.
    auto file = platform::File::openRead(set.name(), true);
    log.printf(messages::kReadingOriginal, {set.name()});
    if (!file) return log.joined("\tReadFile failure: ", file.error()), false;
    auto size = file->size();
    if (!size) return log.joined("\tReadFile failure: ", size.error()), false;
    if (*size > crypto::kMaxMessageSize) {
        log.joined("\tReadFile failure: ",
                   Error{"the file is " + std::to_string(*size) + " bytes; at most " +
                         std::to_string(crypto::kMaxMessageSize) + " bytes can be protected"});
        return false;
    }

    // The split reads the file once; the verification then reads every
    // file share once.
    auto original = file->permissions();
    if (!original) return log.joined("\tReadFile failure: ", original.error()), false;
    progress::tool().expect(*size + static_cast<std::uint64_t>(set.shares()) * (*size + crypto::kTagSize));
    FileSource source(*file, set.name());
    return splitSource(set, source, share_set::filePermissionsFor(*original));
}

}  // namespace

bool SplitFile(const ShareSet& set) {
    if (splitFile(set)) return true;
    // Staged shares are gone by now (a staged file that is not placed is
    // dropped); what is left of this run is its folders.
    removeShareFolders(set);
    return false;
}

bool SplitStream(const ShareSet& set, Source& stream) {
    if (platform::interrupted()) return removeShareFolders(set), tellStopped();
    tlog::tool().printf("\tReading the original file %s from standard input", {set.name()});
    // A stream has no permission bits of its own: its shares get what a
    // new file gets.
    if (splitSource(set, stream, share_set::filePermissionsFor(share_set::kFilePermissions))) return true;
    removeShareFolders(set);
    return false;
}

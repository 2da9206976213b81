#pragma once
// Verdicts on the pairs of a share set, for the readers that narrate them
// (the verification after a split, the restore): for a key pair, whether it
// combines into a usable key record; for a key pair with a file pair, how far
// the combination got through "combine, hash, decrypt, hash", and what it
// found. The readers write the log from the verdicts, each with its own
// labels; the engine writes nothing to the log.
//
// A combination is evaluated in the order of its checks and stops at the
// first that fails, so it costs what the readers describe and no more. The
// file shares stream: the work on them is done in passes (pair_pass.h),
// planned so that nothing is done twice:
// - the verification asks about every pair, so its first question hashes
//   every valid file pair in one pass (the pairs of an intact set give one
//   stream, hashed once) and opens the pair asked about in the same pass;
// - a restore stops at the first combination that passes, so it hashes and
//   opens the pair asked about alone: an intact set costs one pass over two
//   shares.
// A stream already opened under the same key is not opened again, and key
// pairs that give the same key and nonce share one cipher (key_pairs.h). A
// pass that a share fails part way is made again without the pairs that need
// that share.
//
// The calls may come in any order the preconditions allow: every question
// brings about what it needs (a file share's x-coordinate comes with the
// share; an opening asks for the hash of its pair first, which names the
// stream it opens).
#include "crypto/crypto.h"
#include "passes/key_pairs.h"
#include "passes/pair_pass.h"
#include "passes/staged_file.h"
#include "shareset/share_reader.h"

#include <memory>
#include <optional>
#include <string>

class PairEngine {
public:
    // The verification: every pair is hashed at the first question, and
    // nothing is written.
    static PairEngine forVerification(shares::Found found);
    // The restore: each combination that gets as far as decrypting writes
    // its plaintext to a staged file for outputPath, which grants what the
    // key pair's shares grant (share_set::filePermissionsFor).
    static PairEngine forRestore(shares::Found found, std::string outputPath);

    PairEngine(PairEngine&&) noexcept;
    ~PairEngine();

    bool keyPairPresent(int kp) const;
    bool filePairPresent(int fp) const;
    // Why file share `share` (slot n - 1 for share n) failed while it was
    // read, once it has: its pairs failed with that reason.
    const std::optional<Error>& fileShareReadError(int share) const;

    using KeyPair = KeyPairVerdict;
    // Combines key pair kp, whose two shares must be present.
    KeyPair keyPair(int kp);

    struct Combination {
        enum class Outcome {
            CannotCombine,          // Combine's checks refused the two file shares
            ReadFailedHashing,      // a share failed while the combined file was hashed
            EncryptedHashMismatch,  // the combined file is not the one the key record names
            ReadFailedOpening,      // a share failed while the combined file was decrypted
            BlockFailed,            // GCM could not be set up
            DecryptFailed,          // the tag did not verify
            OriginalHashMismatch,   // the plaintext is not the one the key record names
            Passed,
            Stopped,                // the run was asked to stop before the verdict was reached (a pass
                                    // asked about again after a stop passes again, and stops again)
        };
        Outcome outcome;
        std::optional<Error> error;       // the failures that carry one
        crypto::Digest combinedHash{};    // from EncryptedHashMismatch on
        crypto::Digest plainHash{};       // from OriginalHashMismatch on
        // A restore's staged plaintext (Passed): the engine keeps it; the
        // reader moves it into place. When it could not even be created,
        // outputError says why.
        StagedFile* output = nullptr;
        std::optional<Error> outputError;
    };
    // File pair fp under key pair kp: kp must be Ready, fp present.
    Combination combination(int kp, int fp);

    // A share to rebuild from a file pair (a repair's), made in the first
    // pass that hashes that pair, so that it is read once for its verdict
    // and the rebuilding. Once that pass has completed, rebuiltOnTheWay()
    // says so and the job's output holds the whole share (or the failure
    // that dropped it); a pass that a share failed part way leaves it
    // unfinished, and it is not made again.
    void rebuildOnTheWay(const pair_pass::RebuildJob& job);
    bool rebuiltOnTheWay() const;

    // A restore drops what the combinations staged before its next attempt,
    // so that it never holds more than one attempt's file: an attempt that
    // failed leaves no temporary file behind, and a later one that needs
    // the same stream opens it again.
    void dropStagedOutputs();

private:
    struct Impl;
    explicit PairEngine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

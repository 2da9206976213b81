#pragma once
// Verdicts on the groups of a share set, for the readers that narrate them
// (the verification after a split, the restore, the survey of a check or a
// repair): for a key group, whether it combines into a usable key record;
// for a key group with a file group, how far the combination got through
// "combine, hash, decrypt, hash", and what it found. The readers write the
// log from the verdicts, each with its own labels; the engine writes nothing
// to the log.
//
// A combination is evaluated in the order of its checks and stops at the
// first that fails, so it costs what the readers describe and no more. The
// file shares stream: the work on them is done in passes (group_pass.h),
// planned so that nothing is done twice:
// - the verification asks about every group, so its first question hashes
//   every valid file group in one pass (the groups of an intact set give one
//   stream, hashed once) and opens the group asked about in the same pass;
// - a restore stops at the first combination that passes, so it hashes and
//   opens the group asked about alone: an intact set costs one pass over as
//   many shares as restore it.
// A stream already opened under the same key is not opened again, and key
// groups that give the same key and nonce share one cipher (key_groups.h). A
// pass that a share fails part way is made again without the groups that
// need that share.
//
// The calls may come in any order the preconditions allow: every question
// brings about what it needs (a file share's x-coordinate comes with the
// share; an opening asks for the hash of its group first, which names the
// stream it opens).
#include "crypto/crypto.h"
#include "passes/group_pass.h"
#include "passes/key_groups.h"
#include "passes/sink.h"
#include "shareset/share_reader.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GroupEngine {
public:
    // Makes the sink that receives a restored plaintext, which grants what
    // the key group's shares grant (their permission bits, `readers`).
    using SinkMaker = std::function<Result<std::unique_ptr<Sink>>(unsigned readers)>;

    // The verification: every group is hashed at the first question, and
    // nothing is written.
    static GroupEngine forVerification(shares::Found found, std::vector<share_set::Group> groups);
    // The restore: each combination that gets as far as decrypting writes
    // its plaintext to a sink of its own, made when it starts.
    static GroupEngine forRestore(shares::Found found, std::vector<share_set::Group> groups, SinkMaker makeSink);

    GroupEngine(GroupEngine&&) noexcept;
    ~GroupEngine();

    int groupCount() const;
    bool keyGroupPresent(int kg) const;
    bool fileGroupPresent(int fg) const;
    // Why file share `share` (slot n - 1 for share n) failed while it was
    // read, once it has: its groups failed with that reason.
    const std::optional<Error>& fileShareReadError(int share) const;

    using KeyGroup = KeyGroupVerdict;
    // Combines key group kg, whose shares must all be present.
    KeyGroup keyGroup(int kg);

    struct Combination {
        enum class Outcome {
            CannotCombine,          // Combine's checks refused the file shares
            ReadFailedHashing,      // a share failed while the combined file was hashed
            EncryptedHashMismatch,  // the combined file is not the one the key record names
            ReadFailedOpening,      // a share failed while the combined file was decrypted
            BlockFailed,            // GCM could not be set up
            DecryptFailed,          // the tag did not verify
            OriginalHashMismatch,   // the plaintext is not the one the key record names
            Passed,
            Stopped,                // the run was asked to stop before the verdict was reached (a pass
                                    // asked about again after a stop passes again, and stops again)
            SinkAbandoned,          // whoever reads the restore's sink ended before the verdict
        };
        Outcome outcome;
        std::optional<Error> error;       // the failures that carry one
        crypto::Digest combinedHash{};    // from EncryptedHashMismatch on
        crypto::Digest plainHash{};       // from OriginalHashMismatch on
        // A restore's plaintext (Passed): the engine keeps the sink; the
        // reader commits it. When it could not even be made, outputError
        // says why.
        Sink* output = nullptr;
        std::optional<Error> outputError;
    };
    // File group fg under key group kg: kg must be Ready, fg present.
    Combination combination(int kg, int fg);

    // A share to rebuild from a file group (a repair's), made in the first
    // pass that hashes that group, so that it is read once for its verdict
    // and the rebuilding. Once that pass has completed, rebuiltOnTheWay()
    // says so and the job's output holds the whole share (or the failure
    // that dropped it); a pass that a share failed part way leaves it
    // unfinished, and it is not made again.
    void rebuildOnTheWay(const group_pass::RebuildJob& job);
    bool rebuiltOnTheWay() const;

    // A restore drops what the combinations wrote before its next attempt,
    // so that it never holds more than one attempt's file: an attempt that
    // failed leaves no temporary file behind, and a later one that needs
    // the same stream opens it again.
    void dropOutputs();

private:
    struct Impl;
    explicit GroupEngine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

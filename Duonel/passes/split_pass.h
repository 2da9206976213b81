#pragma once
// The streaming pass of a split. The source (a file, or a pipe from another
// pass) is read once: it is hashed, sealed under a fresh key and nonce,
// opened again as it is sealed (the decryption self-test), the sealed stream
// is split into the set's shares and the split is proven by combining the
// shares again, and the file shares are staged under temporary names in the
// share folders. Every step's outcome is kept, so that the split stage can
// tell them in order once the pass is over; the stage moves the staged
// shares into place only after every proof passed.
#include "crypto/crypto.h"
#include "crypto/secure_bytes.h"
#include "passes/source.h"
#include "passes/staged_file.h"
#include "shareset/share_set.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace split_pass {

// What the pass found out, step by step. An empty error is a step that
// succeeded, or that was not reached because an earlier one failed.
struct Outcome {
    explicit Outcome(int shares) : writeError(static_cast<std::size_t>(shares)), fileShares(static_cast<std::size_t>(shares)) {}

    std::optional<Error> readError;
    std::optional<Error> keyError, cipherError, nonceError, blockError;
    std::optional<Error> decryptError;
    bool decryptedMatches = true;  // the decrypted bytes equal the original's
    std::optional<Error> splitError;
    bool combinedMatches = true;  // the shares combine to the encrypted file
    // A share that could not be staged completely: reported when it is moved
    // into place, in the order of the shares.
    std::vector<std::optional<Error>> writeError;
    // The run was asked to stop before the pass was done; nothing above
    // holds then, and the staged shares are to be dropped.
    bool stopped = false;

    std::uint64_t plainSize = 0;
    crypto::Digest Hash{};             // of the bytes read
    crypto::Digest HashOfEncrypted{};  // of the sealed bytes, tag included
    SecureBytes AesKey, nonce;
    std::vector<StagedFile> fileShares;

    bool cryptoFailed() const { return keyError || cipherError || nonceError || blockError; }
};

// Which thread draws each chunk's random coefficients. Drawing is the
// worker's largest task, so by default the reading thread draws them itself
// when the worker has fallen behind; tests pin the choice to either thread.
enum class CoefficientDraws { Balanced, OnWorker, OnReader };

// Reads `source` to its end and stages the file shares of `set`, in the
// set's shape. Counts the bytes it reads on the progress meter, and stops at
// the next chunk when the run is interrupted; a read failure, or a source
// whose end says it was not whole, is the outcome's readError. The source is
// closed when the pass is done with it. The file shares get the permission
// bits `perm`.
Outcome run(Source& source, const share_set::ShareSet& set, unsigned perm,
            CoefficientDraws draws = CoefficientDraws::Balanced);

}  // namespace split_pass

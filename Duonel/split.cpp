// SPLIT, stages one and two: create the share folders, then encrypt the file,
// split it and the key record into three shares each, prove every step and
// write the six share files.
//
// The file streams through once. Every step's outcome is known when the pass
// ends, and only then is the log written, in the order of the steps; the file
// shares are staged under temporary names during the pass and move to their
// final names only after the proofs have passed.
#include "crypto.h"
#include "log.h"
#include "pipelines.h"
#include "platform.h"
#include "shamir.h"
#include "share_set.h"
#include "staged_file.h"
#include "stream.h"
#include "worker.h"

#include <array>
#include <cstring>
#include <optional>

using namespace share_set;

bool CreateShareFolders(const std::string& FileName) {
    auto& log = tlog::tool();
    const std::string noDots = FileNameNoDots(FileName);
    static constexpr const char* created[] = {"\tCreated Share Folder 1 successfully: %s",
                                              "\tCreated Share Folder 2 successfully: %s",
                                              "\tCreated Share Folder 3 successfully: %s"};
    for (int n = 1; n <= 3; ++n) {
        ShareFolderNames[n - 1] = folderName(n, noDots);
        if (auto s = platform::createFolder(ShareFolderNames[n - 1], FolderPermissions); !s) {
            log.Joined("\tFolder creation failure: ", s.error());
            return false;
        }
        log.Printf(created[n - 1], {ShareFolderNames[n - 1]});
    }
    log.Printf("\tGreat!");
    return true;
}

namespace {

constexpr int kParts = 3;
constexpr int kThreshold = 2;

// A key and nonce that are wiped when they go.
struct Secret {
    std::array<std::uint8_t, crypto::kKeySize> AesKey{};
    std::array<std::uint8_t, crypto::kNonceSize> nonce{};
    ~Secret() {
        secureWipe(AesKey.data(), AesKey.size());
        secureWipe(nonce.data(), nonce.size());
    }
};

// What the encryption pass found out, step by step. An empty optional is a
// step that succeeded (or was not reached because an earlier one failed).
struct PassOutcome {
    std::optional<Error> readError;
    std::optional<Error> keyError, cipherError, nonceError, blockError;
    std::optional<Error> decryptError;
    bool decryptedMatches = true;  // decrypted bytes equal the original's
    std::optional<Error> splitError;
    bool combinedMatches = true;  // the three shares combine to the encrypted file
    std::array<std::optional<Error>, kParts> writeError;
};

struct PassState {
    Secret secret;
    crypto::AesGcm sealer, opener;
    std::optional<shamir::Splitter> splitter;
    std::optional<shamir::Combiner> combiner;
    std::array<StagedFile, kParts> shares;
    crypto::Sha256 plainHash, encryptedHash;
    bool cryptoReady = false;
};

// Draws the key and nonce and readies both ciphers and the splitter. A
// failure is kept for the log; the pass then only hashes the file.
void prepare(PassState& st, PassOutcome& out, const std::string& FileName) {
    if (auto s = crypto::randomBytes(st.secret.AesKey); !s) return void(out.keyError = s.error());
    auto sealer = crypto::AesGcm::create(st.secret.AesKey);
    if (!sealer) return void(out.cipherError = sealer.error());
    st.sealer = std::move(*sealer);
    if (auto s = crypto::randomBytes(st.secret.nonce); !s) return void(out.nonceError = s.error());
    if (auto s = st.sealer.start(st.secret.nonce); !s) return void(out.blockError = s.error());
    // The decryption self-test opens the stream as it is sealed, with a
    // cipher of its own made from the same key.
    auto opener = crypto::AesGcm::create(st.secret.AesKey);
    if (!opener) return void(out.decryptError = opener.error());
    st.opener = std::move(*opener);
    if (auto s = st.opener.start(st.secret.nonce); !s) return void(out.decryptError = s.error());
    auto splitter = shamir::Splitter::create(kParts, kThreshold);
    if (!splitter) return void(out.splitError = splitter.error());
    st.splitter = std::move(*splitter);
    std::array<std::uint8_t, kParts> xs;
    for (int k = 0; k < kParts; ++k) xs[k] = st.splitter->xCoordinate(k);
    st.combiner.emplace(xs);
    for (int n = 1; n <= kParts; ++n) {
        auto f = StagedFile::create(sharePath(ShareFolderNames[n - 1], Kind::File, n, FileName), FilePermissions);
        if (f)
            st.shares[n - 1] = std::move(*f);
        else
            out.writeError[n - 1] = f.error();
    }
    st.cryptoReady = true;
}

// One chunk of the file on its way through the pass. The reading thread
// fills plain, hashes it, seals it into sealed and opens that into opened; the
// worker then hashes sealed and splits it into the shares; the reading thread
// writes the shares.
struct Slot {
    explicit Slot(std::size_t chunk)
        : plain(chunk), sealed(chunk), opened(chunk), combined(chunk),
          coefficients(chunk * (kThreshold - 1)), share{Bytes(chunk), Bytes(chunk), Bytes(chunk)} {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    Bytes plain, sealed, opened, combined, coefficients;
    std::array<Bytes, kParts> share;
    std::size_t n = 0;
    bool sealedReady = false;  // sealed holds this chunk's ciphertext
    bool drawn = false;        // coefficients hold this chunk's, or drawError says why not
    std::optional<Error> drawError;
    bool sharesReady = false;  // share holds its split
    Worker::Ticket ticket = 0;
    bool pending = false;  // posted to the worker, shares not yet written
    ~Slot() {
        secureWipe(plain.data(), plain.size());
        secureWipe(opened.data(), opened.size());
        secureWipe(coefficients.data(), coefficients.size());
    }
};

// What the worker finds out; read by the pass only after the worker is done.
struct WorkerOutcome {
    std::optional<Error> splitError;
    bool combinedMatches = true;  // the three shares combine to the encrypted file
};

// Draws the random coefficients for the slot's chunk of n bytes.
void drawCoefficients(PassState& st, Slot& s, std::size_t n) {
    const std::size_t count = st.splitter->coefficientCount(n);
    if (auto r = st.splitter->drawCoefficients(ByteSpan(s.coefficients).first(count)); !r) s.drawError = r.error();
    s.drawn = true;
}

// Splits one piece of the encrypted file into the slot's share buffers and
// proves the split by combining them again.
bool splitPiece(PassState& st, WorkerOutcome& w, ConstByteSpan sealed, Slot& s) {
    const std::size_t n = sealed.size();
    if (w.splitError) return false;
    if (!s.drawn) drawCoefficients(st, s, n);
    if (s.drawError) return w.splitError = s.drawError, false;
    std::array<ByteSpan, kParts> shares;
    for (int k = 0; k < kParts; ++k) shares[k] = ByteSpan(s.share[k]).first(n);
    ConstByteSpan coefficients = ConstByteSpan(s.coefficients).first(st.splitter->coefficientCount(n));
    st.splitter->splitWith(sealed, coefficients, shares);
    secureWipe(s.coefficients.data(), coefficients.size());
    std::array<ConstByteSpan, kParts> ys{shares[0], shares[1], shares[2]};
    st.combiner->combineChunk(ys, ByteSpan(s.combined).first(n));
    // Equal bytes have equal hashes: comparing proves the combination
    // without hashing the same stream twice.
    if (w.combinedMatches && std::memcmp(s.combined.data(), sealed.data(), n) != 0) w.combinedMatches = false;
    return true;
}

// The worker's part of a chunk: the encrypted file's hash and the split.
void hashAndSplit(PassState& st, WorkerOutcome& w, Slot& s) {
    if (!s.sealedReady) return;
    ConstByteSpan sealed = ConstByteSpan(s.sealed).first(s.n);
    st.encryptedHash.update(sealed);
    s.sharesReady = splitPiece(st, w, sealed, s);
}

// The reading thread's part: seal the chunk and open it again at once, the
// decryption self-test.
void encryptPiece(PassState& st, PassOutcome& out, Slot& s) {
    ConstByteSpan plain = ConstByteSpan(s.plain).first(s.n);
    ByteSpan sealed = ByteSpan(s.sealed).first(s.n);
    if (auto r = st.sealer.encrypt(plain, sealed); !r) return void(out.blockError = r.error());
    s.sealedReady = true;
    if (!out.decryptError) {
        ByteSpan opened = ByteSpan(s.opened).first(s.n);
        if (auto r = st.opener.decrypt(sealed, opened); !r)
            out.decryptError = r.error();
        else if (out.decryptedMatches && std::memcmp(opened.data(), plain.data(), s.n) != 0)
            out.decryptedMatches = false;
    }
}

void stageShares(PassState& st, const PassOutcome& out, std::array<ConstByteSpan, kParts> shares) {
    for (int k = 0; k < kParts; ++k)
        if (!out.writeError[k]) st.shares[k].write(shares[k]);
}

// The sealed message ends with the tag: it is hashed, checked by the
// self-test and split like every other byte of the encrypted file. Runs once
// the worker is idle.
void finishSealing(PassState& st, PassOutcome& out, WorkerOutcome& w, Slot& s) {
    auto tag = st.sealer.tag();
    if (!tag) return void(out.blockError = tag.error());
    st.encryptedHash.update(*tag);
    if (!out.decryptError) {
        if (auto r = st.opener.checkTag(*tag); !r) out.decryptError = r.error();
    }
    s.drawn = false;
    s.drawError.reset();
    if (splitPiece(st, w, *tag, s)) {
        std::array<ConstByteSpan, kParts> shares;
        for (int k = 0; k < kParts; ++k) shares[k] = ConstByteSpan(s.share[k]).first(crypto::kTagSize);
        stageShares(st, out, shares);
    }
    for (int k = 0; k < kParts; ++k) {
        if (out.writeError[k]) continue;
        const std::uint8_t x = st.splitter->xCoordinate(k);
        st.shares[k].write(ConstByteSpan(&x, 1));
    }
}

bool cryptoFailed(const PassOutcome& o) {
    return o.keyError || o.cipherError || o.nonceError || o.blockError;
}

// Reads the file once: hashes it and, when the cipher is ready, encrypts,
// self-tests, splits and stages the shares. Two threads share the work: this
// one reads, hashes the original, seals, opens and writes; the worker hashes
// the encrypted file and splits it (drawing the random coefficients unless
// this thread did), a few chunks behind. The shares are written in the order
// of the chunks.
void runPass(platform::File& file, std::uint64_t size, PassState& st, PassOutcome& out, share_set::FileInfo& info) {
    constexpr std::size_t kSlots = 3;
    const std::size_t chunk = chunkSizeFor(size);
    std::array<Slot, kSlots> slots{Slot(chunk), Slot(chunk), Slot(chunk)};
    WorkerOutcome w;
    Worker worker;  // after what its jobs use, so that it ends first

    const auto retire = [&](Slot& s) {
        if (!s.pending) return;
        worker.waitFor(s.ticket);
        s.pending = false;
        if (!s.sharesReady) return;
        std::array<ConstByteSpan, kParts> shares;
        for (int k = 0; k < kParts; ++k) shares[k] = ConstByteSpan(s.share[k]).first(s.n);
        stageShares(st, out, shares);
    };

    std::uint64_t total = 0;
    std::size_t next = 0;
    for (;; ++next) {
        Slot& s = slots[next % kSlots];
        retire(s);
        auto got = file.read(s.plain);
        if (!got) {
            out.readError = got.error();
            break;
        }
        if (*got == 0) break;
        total += *got;
        if (total > crypto::kMaxMessageSize) {
            out.readError = Error{"the file grew beyond the largest size that can be protected"};
            break;
        }
        s.n = *got;
        s.sealedReady = s.sharesReady = s.drawn = false;
        s.drawError.reset();
        st.plainHash.update(ConstByteSpan(s.plain).first(s.n));
        if (st.cryptoReady && !cryptoFailed(out)) encryptPiece(st, out, s);
        if (s.sealedReady) {
            // Drawing the random coefficients is the worker's largest task;
            // when it has fallen behind, this thread draws them for it.
            if (worker.backlog() >= 2) drawCoefficients(st, s, s.n);
            s.ticket = worker.post([&st, &w, &s] { hashAndSplit(st, w, s); });
            s.pending = true;
        }
    }
    for (std::size_t k = 1; k <= kSlots; ++k) retire(slots[(next + k) % kSlots]);
    if (w.splitError) out.splitError = w.splitError;
    out.combinedMatches = w.combinedMatches;
    if (out.readError) return;

    info.PlainSize = total;
    // A share that could not be written completely reports it when it is
    // moved into place, in the order of the shares.
    if (st.cryptoReady && !cryptoFailed(out)) {
        finishSealing(st, out, w, slots[0]);
        if (w.splitError) out.splitError = w.splitError;
        out.combinedMatches = w.combinedMatches;
    }
}

// Logs the outcome of steps 2 to 15 in order; false at the first failure.
bool reportPass(const PassOutcome& o, share_set::FileInfo& info, PassState& st) {
    auto& log = tlog::tool();
    if (o.readError) return log.Joined("\tReadFile failure: ", *o.readError), false;
    info.Hash = st.plainHash.finish();
    info.HashStr = toHex(info.Hash);
    log.Printf("\tThe original file's hash is: %s", {info.HashStr});
    if (o.keyError) return log.Joined("\tCannot get random values ", *o.keyError), false;
    log.Printf("\tCreated a 256-bit random AES key");
    if (o.cipherError) return log.Joined("\tCannot initialize cipher ", *o.cipherError), false;
    log.Printf("\tInitialized the AES 256-bit cipher successfully");
    if (o.nonceError) return log.Joined("\tCannot get random values ", *o.nonceError), false;
    log.Printf("\tCreated a 96-bit random nonce");
    if (o.blockError) return log.Joined("\nBlock failure ", *o.blockError), false;
    log.Printf("\tEncrypted the original file in memory");
    if (o.decryptError) return log.Joined("\nCannot decrypt ", *o.decryptError), false;
    log.Printf("\tDecrypted the file in memory successfully");
    if (!o.decryptedMatches) return log.Printf("\nOriginal file's hash does not match after encrypt/decrypt "), false;
    log.Printf("\tVerified that the decrypted file is identical to the original file");
    info.HashOfEncrypted = st.encryptedHash.finish();
    log.Printf("\tEncrypted file's hash is: %s", {toHex(info.HashOfEncrypted)});
    if (o.splitError) return log.Joined("\nSplit error ", *o.splitError), false;
    log.Printf("\tSplitted the encrypted file into 3 shares in memory successfully");
    log.Printf("\tCombined 3 shares in memory successfully");
    if (!o.combinedMatches) return log.Printf("\tFile Split Combine CheckSums Do Not Match"), false;
    log.Printf("\tVerified that the combined file is identical to the encrypted file");
    return true;
}

bool placeFileShares(const PassOutcome& o, PassState& st, const std::string& FileName) {
    auto& log = tlog::tool();
    static constexpr const char* written[] = {"\tFile Share 1 written to disk successfully: %s",
                                              "\tFile Share 2 written to disk successfully: %s",
                                              "\tFile Share 3 to written disk successfully: %s"};
    for (int n = 1; n <= kParts; ++n) {
        std::optional<Error> e = o.writeError[n - 1];
        if (!e) {
            if (auto s = st.shares[n - 1].commit(); !s) e = s.error();
        }
        if (e) return log.Joined("\tWriteFile faliure: ", *e), false;
        log.Printf(written[n - 1], {sharePath(ShareFolderNames[n - 1], Kind::File, n, FileName)});
    }
    return true;
}

// Steps 17 to 23: the key record, its proven split and the key shares.
bool splitKeyRecord(const Secret& secret, const share_set::FileInfo& info, const std::string& FileName) {
    auto& log = tlog::tool();
    std::array<std::uint8_t, record::Size> SecretToShare{};
    struct Wipe {
        std::span<std::uint8_t> s;
        ~Wipe() { secureWipe(s.data(), s.size()); }
    } wipeRecord{SecretToShare};
    std::memcpy(&SecretToShare[record::KeyOffset], secret.AesKey.data(), crypto::kKeySize);
    std::memcpy(&SecretToShare[record::NonceOffset], secret.nonce.data(), crypto::kNonceSize);
    std::memcpy(&SecretToShare[record::HashOffset], info.Hash.data(), crypto::kDigestSize);
    std::memcpy(&SecretToShare[record::EncryptedHashOffset], info.HashOfEncrypted.data(), crypto::kDigestSize);
    std::memcpy(&SecretToShare[record::MagicOffset], MagicBytes, sizeof(MagicBytes) - 1);
    if (auto s = crypto::randomBytes(ByteSpan(SecretToShare).subspan(record::FillOffset)); !s)
        return log.Joined("\tCannot get random values ", s.error()), false;
    log.Printf("\tAdded some random bytes to the secret key");

    const crypto::Digest checkSum1 = crypto::sha256(SecretToShare);
    auto KeyShares = shamir::Split(SecretToShare, kParts, kThreshold);
    if (!KeyShares) return log.Joined("\tSplit failure: ", KeyShares.error()), false;
    log.Printf("\tSplitted the secret key into 3 shares in memory successfully");
    struct WipeShares {
        std::vector<Bytes>& v;
        ~WipeShares() {
            for (auto& b : v) secureWipe(b.data(), b.size());
        }
    } wipeShares{*KeyShares};
    auto combined = shamir::Combine(*KeyShares);
    if (!combined) return log.Joined("\tCombine failure: ", combined.error()), false;
    log.Printf("\tCombined 3 shares in memory successfully");
    const crypto::Digest checkSum2 = crypto::sha256(*combined);
    secureWipe(combined->data(), combined->size());
    if (checkSum1 != checkSum2) return log.Printf("\tSecret Split Combine Checksums Do Not Match"), false;
    log.Printf("\tVerified that the combined secret is identical to the original one");

    static constexpr const char* written[] = {"\tSecret Share 1 written to disk successfully: %s",
                                              "\tSecret Share 2 written to disk successfully: %s",
                                              "\tSecret Share 3 written to disk successfully: %s"};
    for (int n = 1; n <= kParts; ++n) {
        const std::string path = sharePath(ShareFolderNames[n - 1], Kind::Key, n, FileName);
        if (auto s = writeFileStaged(path, (*KeyShares)[n - 1], FilePermissions); !s)
            return log.Joined("\tWriteFile falure: ", s.error()), false;
        log.Printf(written[n - 1], {path});
    }
    log.Printf("\tThe File and the Secret Key are splitted into 3 shares successfully");
    log.Printf("\tGreat!");
    return true;
}

}  // namespace

bool SplitFile(const std::string& FileName) {
    auto& log = tlog::tool();
    share_set::FileInfo origFile;
    origFile.Name = FileName;

    auto file = platform::File::openRead(FileName);
    log.Printf("\tReading the original file %s", {FileName});
    if (!file) return log.Joined("\tReadFile failure: ", file.error()), false;
    auto size = file->size();
    if (!size) return log.Joined("\tReadFile failure: ", size.error()), false;
    if (*size > crypto::kMaxMessageSize) {
        log.Joined("\tReadFile failure: ",
                   Error{"the file is " + std::to_string(*size) + " bytes; at most " +
                         std::to_string(crypto::kMaxMessageSize) + " bytes can be protected"});
        return false;
    }

    PassState st;
    PassOutcome outcome;
    prepare(st, outcome, FileName);
    runPass(*file, *size, st, outcome, origFile);
    if (!reportPass(outcome, origFile, st)) return false;
    if (!placeFileShares(outcome, st, FileName)) return false;
    return splitKeyRecord(st.secret, origFile, FileName);
}

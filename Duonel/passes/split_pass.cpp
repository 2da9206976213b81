#include "passes/split_pass.h"
#include "core/shamir.h"
#include "passes/stream.h"
#include "passes/worker.h"
#include "platform/process.h"
#include "report/progress.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace split_pass {

namespace {

// The machinery of one pass: the two ciphers, the splitter and its
// combiner, the two running hashes.
struct Machinery {
    crypto::AesGcm sealer, opener;
    std::optional<shamir::Splitter> splitter;
    std::optional<shamir::Combiner> combiner;
    crypto::Sha256 plainHash, encryptedHash;
    bool ready = false;  // every piece is there: the pass encrypts and splits
    // Scratch of one chunk, each one thread's: the reading thread's opened
    // chunk (the self-test), the worker's chunk combined again (the proof of
    // the split). Neither outlives the chunk, so a slot needs neither.
    SecureBytes opened;
    Bytes combined;
};

// Draws the key and nonce, readies both ciphers and the splitter, and
// creates the staged file shares. A failure is kept for the log; the pass
// then only hashes the file.
void prepare(Machinery& m, Outcome& out, const share_set::ShareSet& set, unsigned perm) {
    out.AesKey.resize(crypto::kKeySize);
    out.nonce.resize(crypto::kNonceSize);
    if (auto s = crypto::randomBytes(out.AesKey); !s) return void(out.keyError = s.error());
    auto sealer = crypto::AesGcm::create(out.AesKey);
    if (!sealer) return void(out.cipherError = sealer.error());
    m.sealer = std::move(*sealer);
    if (auto s = crypto::randomBytes(out.nonce); !s) return void(out.nonceError = s.error());
    if (auto s = m.sealer.start(out.nonce); !s) return void(out.blockError = s.error());
    // The decryption self-test opens the stream as it is sealed, with a
    // cipher of its own made from the same key.
    auto opener = crypto::AesGcm::create(out.AesKey);
    if (!opener) return void(out.decryptError = opener.error());
    m.opener = std::move(*opener);
    if (auto s = m.opener.start(out.nonce); !s) return void(out.decryptError = s.error());
    auto splitter = shamir::Splitter::create(set.shares(), set.shape().threshold);
    if (!splitter) return void(out.splitError = splitter.error());
    m.splitter = std::move(*splitter);
    Bytes xs;
    for (int k = 0; k < set.shares(); ++k) xs.push_back(m.splitter->xCoordinate(k));
    m.combiner.emplace(xs);
    for (int n = 1; n <= set.shares(); ++n) {
        auto f = StagedFile::create(set.filePath(n), perm, true);
        if (f)
            out.fileShares[n - 1] = std::move(*f);
        else
            out.writeError[n - 1] = f.error();
    }
    m.ready = true;
}

// One chunk of the file on its way through the pass. The reading thread
// fills plain, seals it into sealed and opens that again; a hasher
// hashes plain and another sealed; the worker splits sealed into the shares;
// the writers write the shares.
struct Slot {
    Slot(std::size_t chunk, const shamir::Splitter* splitter)
        : plain(chunk), coefficients(splitter ? splitter->coefficientCount(chunk) : 0), sealed(chunk),
          share(static_cast<std::size_t>(splitter ? splitter->parts() : 0), Bytes(chunk)),
          writeTickets(share.size()) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    SecureBytes plain, coefficients;
    Bytes sealed;
    std::vector<Bytes> share;
    std::size_t n = 0;
    bool sealedReady = false;  // sealed holds this chunk's ciphertext
    bool drawn = false;        // coefficients hold this chunk's, or drawError says why not
    std::optional<Error> drawError;
    bool sharesReady = false;  // share holds its split
    Worker::Ticket ticket = 0, plainTicket = 0, sealedTicket = 0;
    std::vector<Worker::Ticket> writeTickets;  // set by the worker
    bool pending = false;        // posted to the worker (and by it to the writers)
    bool plainPending = false;   // posted to the hasher of the original
    bool sealedPending = false;  // posted to the hasher of the encrypted file
};

// What the worker finds out; read by the pass only after the worker is done.
struct WorkerOutcome {
    std::optional<Error> splitError;
    bool combinedMatches = true;
};

// Draws the random coefficients for the slot's chunk of n bytes.
void drawCoefficients(Machinery& m, Slot& s, std::size_t n) {
    const std::size_t count = m.splitter->coefficientCount(n);
    if (auto r = m.splitter->drawCoefficients(ByteSpan(s.coefficients).first(count)); !r) s.drawError = r.error();
    s.drawn = true;
}

// Splits one piece of the encrypted file into the slot's share buffers and
// proves the split by combining them again.
bool splitPiece(Machinery& m, WorkerOutcome& w, ConstByteSpan sealed, Slot& s) {
    const std::size_t n = sealed.size();
    if (w.splitError) return false;
    if (!s.drawn) drawCoefficients(m, s, n);
    if (s.drawError) return w.splitError = s.drawError, false;
    std::vector<ByteSpan> shares;
    for (Bytes& share : s.share) shares.push_back(ByteSpan(share).first(n));
    m.splitter->splitWith(sealed, ConstByteSpan(s.coefficients).first(m.splitter->coefficientCount(n)), shares);
    const std::vector<ConstByteSpan> ys(shares.begin(), shares.end());
    m.combiner->combineChunk(ys, ByteSpan(m.combined).first(n));
    // Equal bytes have equal hashes: comparing proves the combination
    // without hashing the same stream twice.
    if (w.combinedMatches && std::memcmp(m.combined.data(), sealed.data(), n) != 0) w.combinedMatches = false;
    return true;
}

// The worker's part of a chunk: the split.
void split(Machinery& m, WorkerOutcome& w, Slot& s) {
    if (!s.sealedReady) return;
    s.sharesReady = splitPiece(m, w, ConstByteSpan(s.sealed).first(s.n), s);
}

// The reading thread's part: seal the chunk and open it again at once, the
// decryption self-test.
void encryptPiece(Machinery& m, Outcome& out, Slot& s) {
    ConstByteSpan plain = ConstByteSpan(s.plain).first(s.n);
    ByteSpan sealed = ByteSpan(s.sealed).first(s.n);
    if (auto r = m.sealer.encrypt(plain, sealed); !r) return void(out.blockError = r.error());
    s.sealedReady = true;
    if (!out.decryptError) {
        ByteSpan opened = ByteSpan(m.opened).first(s.n);
        if (auto r = m.opener.decrypt(sealed, opened); !r)
            out.decryptError = r.error();
        else if (out.decryptedMatches && std::memcmp(opened.data(), plain.data(), s.n) != 0)
            out.decryptedMatches = false;
    }
}

// Writes the first n bytes of the slot's share k to its staged file.
void stageShare(Outcome& out, const Slot& s, std::size_t k, std::size_t n) {
    if (!out.writeError[k]) out.fileShares[k].write(ConstByteSpan(s.share[k]).first(n));
}

// The same for each of the slot's shares.
void stageShares(Outcome& out, const Slot& s, std::size_t n) {
    for (std::size_t k = 0; k < s.share.size(); ++k) stageShare(out, s, k, n);
}

// The sealed message ends with the tag: it is hashed, checked by the
// self-test and split like every other byte of the encrypted file; then
// every share gets its x-coordinate. Runs once the worker is idle.
void finishSealing(Machinery& m, Outcome& out, WorkerOutcome& w, Slot& s) {
    auto tag = m.sealer.tag();
    if (!tag) return void(out.blockError = tag.error());
    m.encryptedHash.update(*tag);
    if (!out.decryptError) {
        if (auto r = m.opener.checkTag(*tag); !r) out.decryptError = r.error();
    }
    s.drawn = false;
    s.drawError.reset();
    if (splitPiece(m, w, *tag, s)) stageShares(out, s, crypto::kTagSize);
    for (int k = 0; k < m.splitter->parts(); ++k) {
        const std::uint8_t x = m.splitter->xCoordinate(k);
        if (!out.writeError[static_cast<std::size_t>(k)]) out.fileShares[static_cast<std::size_t>(k)].write(ConstByteSpan(&x, 1));
    }
}

// The streaming itself. Threads share the work: this one reads, seals and
// opens; a hasher hashes the original and another the encrypted file; the
// worker splits it, a few chunks behind, and hands each share to a writer of
// its own, which writes it in the order of the chunks. Each hash has a core,
// and the writes (which wait for the disk) hold up none of the computing.
class Streaming {
public:
    Streaming(Machinery& m, Outcome& out, CoefficientDraws draws, std::size_t chunk)
        : m_(m), out_(out), draws_(draws), slots_(makeSlots(chunk)), writers_(makeWriters()) {}

    // Reads the source to its end, a stop or a failure (kept in the
    // outcome), and waits for the worker's part of every chunk; returns the
    // bytes read.
    std::uint64_t readAll(Source& source);
    const WorkerOutcome& workerOutcome() const { return w_; }
    // Once readAll is over: finishes the sealing with an idle slot.
    void finishSealing() { split_pass::finishSealing(m_, out_, w_, slots_[0]); }

private:
    // Enough that a share's write to the disk, every fourth chunk, holds up
    // neither the worker nor this thread.
    static constexpr std::size_t kSlots = 6;

    // The buffers are made before the threads start (they are declared
    // after them), so that where memory is short a thread gives way and no
    // buffer does.
    std::deque<Slot> makeSlots(std::size_t chunk) const;
    std::deque<Worker> makeWriters() const;
    bool readChunk(Source& source, Slot& s);
    void process(Slot& s);
    void retire(Slot& s);
    bool drawHere();

    Machinery& m_;
    Outcome& out_;
    const CoefficientDraws draws_;
    std::deque<Slot> slots_;
    WorkerOutcome w_;
    std::uint64_t total_ = 0;
    // After what their jobs use, so that they end first; the worker posts
    // to the writers, so it ends before them. Jobs that are waited for only
    // kSlots chunks on are handed over two at a time (worker.h).
    Worker plainHasher_{2}, sealedHasher_{2};
    // A writer a share: a write past the system's cache waits for the disk,
    // and this way the disk has a write of each share at once.
    std::deque<Worker> writers_;
    Worker worker_;
};

std::deque<Slot> Streaming::makeSlots(std::size_t chunk) const {
    std::deque<Slot> slots;
    for (std::size_t i = 0; i < kSlots; ++i) slots.emplace_back(chunk, m_.ready ? &*m_.splitter : nullptr);
    return slots;
}

std::deque<Worker> Streaming::makeWriters() const {
    std::deque<Worker> writers;
    for (std::size_t k = 0; k < out_.fileShares.size(); ++k) writers.emplace_back(2);
    return writers;
}

std::uint64_t Streaming::readAll(Source& source) {
    std::size_t next = 0;
    for (;; ++next) {
        Slot& s = slots_[next % kSlots];
        retire(s);
        if (!readChunk(source, s)) break;
        process(s);
    }
    for (std::size_t k = 1; k <= kSlots; ++k) retire(slots_[(next + k) % kSlots]);
    return total_;
}

// Reads the next chunk into s; false at the end of the source, at a stop or
// at a failure.
bool Streaming::readChunk(Source& source, Slot& s) {
    if (platform::interrupted()) return out_.stopped = true, false;
    auto got = source.read(s.plain);
    if (!got) return out_.readError = got.error(), false;
    if (*got == 0) return false;
    total_ += *got;
    if (total_ > crypto::kMaxMessageSize) {
        out_.readError = Error{"the file grew beyond the largest size that can be protected"};
        return false;
    }
    s.n = *got;
    return true;
}

// This thread's part of a chunk just read (hash, seal, open), then the
// worker's part handed over.
void Streaming::process(Slot& s) {
    progress::tool().advance(s.n);
    s.sealedReady = s.sharesReady = s.drawn = false;
    s.drawError.reset();
    s.plainTicket = plainHasher_.post([&hash = m_.plainHash, plain = ConstByteSpan(s.plain).first(s.n)] { hash.update(plain); });
    s.plainPending = true;
    if (m_.ready && !out_.cryptoFailed()) encryptPiece(m_, out_, s);
    if (!s.sealedReady) return;
    s.sealedTicket = sealedHasher_.post(
        [&hash = m_.encryptedHash, sealed = ConstByteSpan(s.sealed).first(s.n)] { hash.update(sealed); });
    s.sealedPending = true;
    if (drawHere()) drawCoefficients(m_, s, s.n);
    // The worker hands each share to its writer once it is made; the shares
    // are the writers' alone until the pass is over.
    s.ticket = worker_.post([this, &s] {
        split(m_, w_, s);
        if (s.sharesReady)
            for (std::size_t k = 0; k < s.share.size(); ++k)
                s.writeTickets[k] = writers_[k].post([this, &s, k] { stageShare(out_, s, k, s.n); });
    });
    s.pending = true;
}

// Waits until the slot's chunk is hashed and its shares are written.
void Streaming::retire(Slot& s) {
    if (s.pending) {
        worker_.waitFor(s.ticket);
        if (s.sharesReady)
            for (std::size_t k = 0; k < s.share.size(); ++k) writers_[k].waitFor(s.writeTickets[k]);
    }
    if (s.plainPending) plainHasher_.waitFor(s.plainTicket);
    if (s.sealedPending) sealedHasher_.waitFor(s.sealedTicket);
    s.pending = s.plainPending = s.sealedPending = false;
}

bool Streaming::drawHere() {
    switch (draws_) {
    case CoefficientDraws::OnReader: return true;
    case CoefficientDraws::OnWorker: return false;
    case CoefficientDraws::Balanced: break;
    }
    return worker_.backlog() >= 2;
}

}  // namespace

Outcome run(Source& source, const share_set::ShareSet& set, unsigned perm, CoefficientDraws draws) {
    Outcome out(set.shares());
    Machinery m;
    prepare(m, out, set, perm);

    const std::optional<std::uint64_t> size = source.size();
    const std::size_t chunk = size ? chunkSizeFor(*size) : kChunkSize;
    m.opened.resize(chunk);
    m.combined.resize(chunk);
    {
        Streaming streaming(m, out, draws, chunk);
        out.plainSize = streaming.readAll(source);
        if (!out.readError && !out.stopped)
            if (auto s = source.finish(); !s) out.readError = s.error();
        if (!out.readError && !out.stopped && m.ready && !out.cryptoFailed()) streaming.finishSealing();
        const WorkerOutcome& w = streaming.workerOutcome();
        if (w.splitError) out.splitError = w.splitError;
        out.combinedMatches = w.combinedMatches;
    }
    source.close();
    out.Hash = m.plainHash.finish();
    out.HashOfEncrypted = m.encryptedHash.finish();
    return out;
}

}  // namespace split_pass

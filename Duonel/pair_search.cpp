#include "pair_search.h"
#include "shamir.h"
#include "stream.h"
#include "worker.h"

#include <algorithm>
#include <cstring>

namespace pair_search {

namespace {

// One chunk of a pass over the file shares: the shares as read, each pair's
// combination and, when a pair is being opened, its decryption.
struct PassSlot {
    std::array<Bytes, 3> in, combined;
    Bytes plain;
    std::size_t plainCount = 0;
    Worker::Ticket ticket = 0;
    bool pending = false;  // the worker may still be hashing it
    ~PassSlot() { secureWipe(plain.data(), plain.size()); }
};

// A decryption to run during a pass.
struct OpenJob {
    crypto::AesGcm* cipher;
    ConstByteSpan nonce;
    int pair;
    Opened* result;
};

}  // namespace

struct Search::Impl {
    std::array<std::optional<Bytes>, 3> keyShares;
    std::array<std::optional<ShareFile>, 3> fileShares;
    std::string outputPath;

    std::array<std::optional<Result<KeyPairInfo>>, 3> keyPairs;
    std::array<std::optional<crypto::AesGcm>, 3> ciphers;  // by keyId

    std::array<std::optional<Status>, 3> fileChecks;
    std::array<std::uint8_t, 3> xs{};  // last byte of each file share, once read

    std::array<bool, 3> hashedPairs{};
    // A share that failed while it was read; the pairs that need it fail
    // with that error, the others go on without it.
    std::array<std::optional<Error>, 3> readErrors;
    std::array<crypto::Digest, 3> combinedHashes{};
    std::array<int, 3> streamClass{};  // pairs with the same class have byte-identical combined files

    std::map<std::pair<int, int>, std::unique_ptr<Opened>> opened;  // (keyId, streamClass) -> outcome

    ~Impl() {
        for (auto& s : keyShares)
            if (s) secureWipe(s->data(), s->size());
        for (auto& k : keyPairs)
            if (k && *k) secureWipe((*k)->SecretBytes.data(), (*k)->SecretBytes.size());
    }

    const std::optional<Error>& pairReadError(int p) const {
        const auto [a, b] = kPairs[p];
        return readErrors[a] ? readErrors[a] : readErrors[b];
    }

    Status readX(int share) {
        ShareFile& f = *fileShares[share];
        std::uint8_t x = 0;
        auto got = f.file.readAt(f.size - 1, ByteSpan(&x, 1));
        if (!got) return fail(got.error());
        if (*got != 1) return fail("the share file became shorter while it was read");
        xs[share] = x;
        return {};
    }

    Status checkFilePair(int fp) {
        if (fileChecks[fp]) return *fileChecks[fp];
        const auto [a, b] = kPairs[fp];
        std::array<std::uint64_t, 2> lengths{fileShares[a]->size, fileShares[b]->size};
        Status s = shamir::checkParts(lengths, {});
        if (s) {
            for (int share : {a, b})
                if (auto r = readX(share); !r && !readErrors[share]) readErrors[share] = r.error();
            std::array<std::uint8_t, 2> lastBytes{xs[a], xs[b]};
            s = shamir::checkParts(lengths, lastBytes);
        }
        fileChecks[fp] = s;
        return s;
    }

    std::unique_ptr<Opened> newOpened() {
        auto o = std::make_unique<Opened>();
        if (!outputPath.empty()) {
            auto staged = StagedFile::create(outputPath, share_set::FilePermissions);
            if (staged)
                o->output = std::make_unique<StagedFile>(std::move(*staged));
            else
                o->writeError = staged.error();
        }
        return o;
    }

    OpenJob jobFor(int kp, int fp, Opened* result) {
        const KeyPairInfo& info = **keyPairs[kp];
        return OpenJob{&*ciphers[info.keyId], info.fields.nonce, fp, result};
    }

    void remember(int kp, int fp, std::unique_ptr<Opened> o) {
        opened[{(*keyPairs[kp])->keyId, streamClass[fp]}] = std::move(o);
    }

    // One pass over the file shares: combines the pairs in hashPairs (hashing
    // each distinct stream once) and runs the job, if any. False when a share
    // failed while it was read: the pass is then abandoned.
    bool runPass(std::span<const int> hashPairs, std::optional<OpenJob> job);
};

bool Search::Impl::runPass(std::span<const int> hashPairs, std::optional<OpenJob> job) {
    std::array<bool, 3> combinePair{}, readShare{};
    for (int p : hashPairs) combinePair[p] = true;
    if (job) combinePair[job->pair] = true;
    std::uint64_t dataSize = 0;
    std::array<std::optional<shamir::Combiner>, 3> combiners;
    for (int p = 0; p < 3; ++p) {
        if (!combinePair[p]) continue;
        const auto [a, b] = kPairs[p];
        readShare[a] = readShare[b] = true;
        dataSize = fileShares[a]->size - shamir::ShareOverhead;
        std::array<std::uint8_t, 2> pairXs{xs[a], xs[b]};
        combiners[p].emplace(pairXs);
    }

    // Every pair starts in one class: up to here their streams are equal.
    std::array<int, 3> cls{};
    std::array<std::optional<crypto::Sha256>, 3> hashes;
    if (!hashPairs.empty()) {
        for (int p : hashPairs) cls[p] = hashPairs[0];
        hashes[hashPairs[0]].emplace();
    }

    std::optional<crypto::GcmOpener> opener;
    std::optional<crypto::Sha256> plainHash;
    if (job) {
        if (auto s = job->cipher->start(job->nonce); !s)
            job->result->blockError = s.error();
        else {
            opener.emplace(*job->cipher, dataSize);
            plainHash.emplace();
        }
    }

    // Two threads share the pass: this one reads, combines and decrypts (and
    // writes what it decrypted); the worker compares and hashes, a few chunks
    // behind. The classes and the hashes are the worker's until it has
    // drained.
    constexpr std::size_t kSlots = 3;
    const std::size_t chunk = chunkSizeFor(dataSize);
    std::array<PassSlot, kSlots> slots;
    for (auto& slot : slots) {
        for (int i = 0; i < 3; ++i) {
            if (readShare[i]) slot.in[i].resize(chunk);
            if (combinePair[i]) slot.combined[i].resize(chunk);
        }
        if (job) slot.plain.resize(chunk);
    }
    Worker worker;  // after what its jobs use, so that it ends first

    bool readFailed = false;
    std::size_t index = 0;
    for (std::uint64_t offset = 0; offset < dataSize && !readFailed; offset += chunk, ++index) {
        PassSlot& slot = slots[index % kSlots];
        if (slot.pending) worker.waitFor(slot.ticket);
        slot.pending = false;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, dataSize - offset));
        for (int i = 0; i < 3; ++i) {
            if (!readShare[i]) continue;
            auto got = fileShares[i]->file.readAt(offset, ByteSpan(slot.in[i]).first(n));
            std::optional<Error> e;
            if (!got)
                e = got.error();
            else if (*got != n)
                e = Error{"the share file became shorter while it was read"};
            if (e) {
                readFailed = true;
                if (!readErrors[i]) readErrors[i] = std::move(e);
            }
        }
        if (readFailed) break;
        for (int p = 0; p < 3; ++p) {
            if (!combinePair[p]) continue;
            const auto [a, b] = kPairs[p];
            std::array<ConstByteSpan, 2> ys{ConstByteSpan(slot.in[a]).first(n), ConstByteSpan(slot.in[b]).first(n)};
            combiners[p]->combineChunk(ys, ByteSpan(slot.combined[p]).first(n));
        }
        slot.plainCount = 0;
        if (opener && !job->result->decryptError) {
            auto got = opener->update(ConstByteSpan(slot.combined[job->pair]).first(n), slot.plain);
            if (!got)
                job->result->decryptError = got.error();
            else {
                slot.plainCount = *got;
                if (job->result->output) job->result->output->write(ConstByteSpan(slot.plain).first(*got));
            }
        }

        slot.ticket = worker.post([&cls, &hashes, &plainHash, &slot, hashPairs, n] {
            // Refine the classes: a pair stays with the earlier pair of its
            // class whose chunk is equal; one that parts takes a copy of its
            // class's hash so far.
            std::array<int, 3> next = cls;
            for (std::size_t i = 0; i < hashPairs.size(); ++i) {
                const int p = hashPairs[i];
                next[p] = p;
                for (std::size_t j = 0; j < i; ++j) {
                    const int q = hashPairs[j];
                    if (cls[q] == cls[p] && std::memcmp(slot.combined[q].data(), slot.combined[p].data(), n) == 0) {
                        next[p] = next[q];
                        break;
                    }
                }
                if (next[p] == p && cls[p] != p) hashes[p].emplace(*hashes[cls[p]]);
            }
            cls = next;
            for (int p : hashPairs)
                if (cls[p] == p) hashes[p]->update(ConstByteSpan(slot.combined[p]).first(n));
            if (slot.plainCount) plainHash->update(ConstByteSpan(slot.plain).first(slot.plainCount));
        });
        slot.pending = true;
    }
    worker.drain();
    if (readFailed) return false;

    if (!hashPairs.empty()) {
        std::array<crypto::Digest, 3> digests{};
        for (int p : hashPairs)
            if (cls[p] == p) digests[p] = hashes[p]->finish();
        for (int p : hashPairs) {
            combinedHashes[p] = digests[cls[p]];
            streamClass[p] = cls[p];
        }
    }
    if (opener && !job->result->decryptError) {
        if (auto s = opener->finish(); !s) job->result->decryptError = s.error();
        job->result->plainHash = plainHash->finish();
    }
    return true;
}

Search::Search(std::array<std::optional<Bytes>, 3> keyShares, std::array<std::optional<ShareFile>, 3> fileShares,
               std::string outputPath)
    : impl_(std::make_unique<Impl>()) {
    impl_->keyShares = std::move(keyShares);
    impl_->fileShares = std::move(fileShares);
    impl_->outputPath = std::move(outputPath);
    for (int p = 0; p < 3; ++p) impl_->streamClass[p] = p;
}

Search::~Search() = default;

bool Search::keyPairPresent(int kp) const {
    return impl_->keyShares[kPairs[kp][0]] && impl_->keyShares[kPairs[kp][1]];
}

bool Search::filePairPresent(int fp) const {
    return impl_->fileShares[kPairs[fp][0]] && impl_->fileShares[kPairs[fp][1]];
}

Result<const KeyPairInfo*> Search::combineKeyPair(int kp) {
    auto& slot = impl_->keyPairs[kp];
    if (!slot) {
        auto secret = shamir::Combine({*impl_->keyShares[kPairs[kp][0]], *impl_->keyShares[kPairs[kp][1]]});
        if (!secret) {
            slot = fail(secret.error());
        } else {
            KeyPairInfo info;
            info.SecretBytes = std::move(*secret);
            info.keyId = kp;
            if (auto f = share_set::readKeyRecord(info.SecretBytes)) {
                info.fields = *f;
                const std::size_t idSize = crypto::kKeySize + crypto::kNonceSize;
                for (int other = 0; other < kp; ++other) {
                    auto& o = impl_->keyPairs[other];
                    if (o && *o && !recordTooShort(other) &&
                        std::memcmp((*o)->SecretBytes.data(), info.SecretBytes.data(), idSize) == 0) {
                        info.keyId = (*o)->keyId;
                        break;
                    }
                }
            }
            slot = std::move(info);
        }
    }
    if (!*slot) return fail(slot->error());
    return &**slot;
}

bool Search::recordTooShort(int kp) const {
    const auto& slot = impl_->keyPairs[kp];
    return slot && *slot && (*slot)->SecretBytes.size() < share_set::record::UsedSize;
}

Status Search::makeCipher(int kp) {
    const KeyPairInfo& info = **impl_->keyPairs[kp];
    auto& cipher = impl_->ciphers[info.keyId];
    if (cipher) return {};
    auto c = crypto::AesGcm::create(info.fields.AesKey);
    if (!c) return fail(c.error());
    cipher = std::move(*c);
    return {};
}

Status Search::checkFilePair(int fp) { return impl_->checkFilePair(fp); }

Result<crypto::Digest> Search::combinedHash(int fp, int kp) {
    Impl& m = *impl_;
    // The verification asks about every pair, so its first ask hashes them
    // all in one pass. A restore stops at the first pair that passes, so it
    // hashes the pair asked about alone: an intact set costs it one pass over
    // two shares. A pass that a share fails part way is made again without
    // the pairs that need that share; each retry has one share fewer.
    while (!m.hashedPairs[fp] && !m.pairReadError(fp)) {
        std::vector<int> pairs;
        for (int p = 0; p < 3; ++p)
            if ((p == fp || m.outputPath.empty()) && !m.hashedPairs[p] && filePairPresent(p) && m.checkFilePair(p) &&
                !m.pairReadError(p))
                pairs.push_back(p);
        // The pair asked about is opened in the same pass: with an intact
        // set that is the only opening needed.
        std::unique_ptr<Opened> first;
        std::optional<OpenJob> job;
        if (std::ranges::find(pairs, fp) != pairs.end() && m.keyPairs[kp] && *m.keyPairs[kp] &&
            m.ciphers[(*m.keyPairs[kp])->keyId]) {
            first = m.newOpened();
            job = m.jobFor(kp, fp, first.get());
        }
        if (m.runPass(pairs, job)) {
            for (int p : pairs) m.hashedPairs[p] = true;
            m.hashedPairs[fp] = true;  // also when it cannot be combined: there is nothing to hash
            if (first) m.remember(kp, fp, std::move(first));
        }
    }
    if (const auto& e = m.pairReadError(fp)) return fail(*e);
    return m.combinedHashes[fp];
}

Result<Opened*> Search::open(int kp, int fp) {
    Impl& m = *impl_;
    if (const auto& e = m.pairReadError(fp)) return fail(*e);
    const KeyPairInfo& info = **m.keyPairs[kp];
    auto it = m.opened.find({info.keyId, m.streamClass[fp]});
    if (it != m.opened.end()) return it->second.get();
    auto result = m.newOpened();
    if (!m.runPass({}, m.jobFor(kp, fp, result.get()))) return fail(*m.pairReadError(fp));
    Opened* out = result.get();
    m.remember(kp, fp, std::move(result));
    return out;
}

}  // namespace pair_search

#include "passes/pair_engine.h"
#include "passes/pair_pass.h"
#include "core/shamir.h"

#include <algorithm>
#include <cstring>
#include <vector>

using shares::kPairs;

namespace {

// An opening of one combined stream under one key, kept for every
// combination that asks for the same stream under the same key.
struct Opening {
    pair_pass::Opened result;
    std::unique_ptr<StagedFile> output;
    std::optional<Error> outputError;
};

// What the engine keeps of a key pair: its verdict, the record it combined
// into, and which cipher it uses.
struct KeyPairState {
    PairEngine::KeyPair verdict;
    SecureBytes record;
    int keyId = 0;  // the first key pair with the same key and nonce
};

}  // namespace

struct PairEngine::Impl {
    shares::Found found;
    bool hashEveryPair = false;  // the verification; otherwise a restore
    std::string outputPath;      // a restore's file; empty: nothing is written

    std::array<std::optional<KeyPairState>, 3> keyPairs;
    std::array<std::optional<crypto::AesGcm>, 3> ciphers;  // by keyId

    std::array<std::optional<Status>, 3> fileChecks;
    std::array<std::uint8_t, 3> xs{};  // last byte of each file share, once read
    std::array<bool, 3> hashedPairs{};
    // A share that failed while it was read: the pairs that need it fail
    // with that error, the others go on without it.
    std::array<std::optional<Error>, 3> readErrors;
    std::array<crypto::Digest, 3> combinedHashes{};
    std::array<int, 3> streamGroup{0, 1, 2};  // pairs with one group gave byte-identical streams
    bool stopped = false;                     // a pass was abandoned because the run is to stop
    std::map<std::pair<int, int>, std::unique_ptr<Opening>> openings;  // (keyId, streamGroup)

    const std::optional<Error>& pairReadError(int p) const {
        const auto [a, b] = kPairs[p];
        return readErrors[a] ? readErrors[a] : readErrors[b];
    }

    void noteReadErrors(const pair_pass::Outcome& o) {
        for (int i = 0; i < 3; ++i)
            if (o.readErrors[i] && !readErrors[i]) readErrors[i] = o.readErrors[i];
    }

    Status readX(int share) {
        shares::FileShare& f = *found.files[share];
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
        std::array<std::uint64_t, 2> lengths{found.files[a]->size, found.files[b]->size};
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

    bool filePairPresent(int fp) const { return found.files[kPairs[fp][0]] && found.files[kPairs[fp][1]]; }

    std::unique_ptr<Opening> newOpening(int kp) {
        auto o = std::make_unique<Opening>();
        if (!outputPath.empty()) {
            const auto [a, b] = kPairs[kp];
            const unsigned perm = share_set::filePermissionsFor(found.keys[a]->permissions & found.keys[b]->permissions);
            auto staged = StagedFile::create(outputPath, perm);
            if (staged)
                o->output = std::make_unique<StagedFile>(std::move(*staged));
            else
                o->outputError = staged.error();
        }
        return o;
    }

    pair_pass::OpenJob jobFor(int kp, int fp, Opening& o) {
        const KeyPairState& k = *keyPairs[kp];
        return {&*ciphers[k.keyId], k.verdict.fields.nonce, fp, o.output.get()};
    }

    void remember(int kp, int fp, std::unique_ptr<Opening> o) {
        openings[{keyPairs[kp]->keyId, streamGroup[fp]}] = std::move(o);
    }

    pair_pass::Outcome pass(std::span<const int> hashPairs, const pair_pass::OpenJob* job) {
        std::array<shares::FileShare*, 3> files{};
        for (int i = 0; i < 3; ++i)
            if (found.files[i]) files[i] = &*found.files[i];
        return pair_pass::run(files, xs, hashPairs, job);
    }

    Result<crypto::Digest> hashOf(int fp, int kp);
    Result<const Opening*> open(int kp, int fp);
    Combination::Outcome evaluate(int kp, int fp, Combination& c);
};

Result<crypto::Digest> PairEngine::Impl::hashOf(int fp, int kp) {
    while (!hashedPairs[fp] && !pairReadError(fp)) {
        std::vector<int> pairs;
        for (int p = 0; p < 3; ++p)
            if ((p == fp || hashEveryPair) && !hashedPairs[p] && filePairPresent(p) && checkFilePair(p) &&
                !pairReadError(p))
                pairs.push_back(p);
        // The pair asked about is opened in the same pass: with an intact
        // set that is the only opening needed.
        std::unique_ptr<Opening> first;
        std::optional<pair_pass::OpenJob> job;
        if (std::ranges::find(pairs, fp) != pairs.end()) {
            first = newOpening(kp);
            job = jobFor(kp, fp, *first);
        }
        const pair_pass::Outcome o = pass(pairs, job ? &*job : nullptr);
        if (o.stopped) {
            stopped = true;
            return fail("stopped");
        }
        if (!o.completed()) {
            noteReadErrors(o);
            continue;
        }
        for (int p : pairs) {
            hashedPairs[p] = true;
            combinedHashes[p] = o.hashes[p];
            streamGroup[p] = o.group[p];
        }
        hashedPairs[fp] = true;
        if (first) {
            first->result = o.opened;
            remember(kp, fp, std::move(first));
        }
    }
    if (const auto& e = pairReadError(fp)) return fail(*e);
    return combinedHashes[fp];
}

Result<const Opening*> PairEngine::Impl::open(int kp, int fp) {
    if (const auto& e = pairReadError(fp)) return fail(*e);
    auto it = openings.find({keyPairs[kp]->keyId, streamGroup[fp]});
    // A restore's opening whose staged file was dropped is made again.
    if (it != openings.end() && (outputPath.empty() || it->second->output || it->second->outputError))
        return it->second.get();
    auto o = newOpening(kp);
    const pair_pass::OpenJob job = jobFor(kp, fp, *o);
    const pair_pass::Outcome done = pass({}, &job);
    if (done.stopped) {
        stopped = true;
        return fail("stopped");
    }
    if (!done.completed()) {
        noteReadErrors(done);
        return fail(*pairReadError(fp));
    }
    o->result = done.opened;
    const Opening* out = o.get();
    remember(kp, fp, std::move(o));
    return out;
}

PairEngine::PairEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PairEngine::PairEngine(PairEngine&&) noexcept = default;
PairEngine::~PairEngine() = default;

PairEngine PairEngine::forVerification(shares::Found found) {
    auto m = std::make_unique<Impl>();
    m->found = std::move(found);
    m->hashEveryPair = true;
    return PairEngine(std::move(m));
}

PairEngine PairEngine::forRestore(shares::Found found, std::string outputPath) {
    auto m = std::make_unique<Impl>();
    m->found = std::move(found);
    m->outputPath = std::move(outputPath);
    return PairEngine(std::move(m));
}

bool PairEngine::keyPairPresent(int kp) const {
    return impl_->found.keys[kPairs[kp][0]] && impl_->found.keys[kPairs[kp][1]];
}

bool PairEngine::filePairPresent(int fp) const { return impl_->filePairPresent(fp); }

PairEngine::KeyPair PairEngine::keyPair(int kp) {
    if (!keyPairPresent(kp)) panic("PairEngine::keyPair: a key pair without both of its shares");
    Impl& m = *impl_;
    auto& st = m.keyPairs[kp];
    if (st) return st->verdict;
    st.emplace();
    KeyPair& v = st->verdict;
    const auto [a, b] = kPairs[kp];
    auto secret = shamir::Combine({m.found.keys[a]->bytes, m.found.keys[b]->bytes});
    if (!secret) {
        v = {KeyPair::Outcome::CannotCombine, secret.error()};
        return v;
    }
    st->record = std::move(*secret);
    st->keyId = kp;
    v.recordSize = st->record.size();
    auto fields = share_set::readKeyRecord(st->record);
    if (!fields) {
        v.outcome = KeyPair::Outcome::TooShort;
        return v;
    }
    v.fields = *fields;
    // Key pairs that give the same key and nonce open the same streams the
    // same way: they share a cipher and the openings made with it.
    constexpr std::size_t idSize = crypto::kKeySize + crypto::kNonceSize;
    for (int other = 0; other < kp; ++other) {
        const auto& o = m.keyPairs[other];
        if (o && o->record.size() >= share_set::record::kUsedSize &&
            std::memcmp(o->record.data(), st->record.data(), idSize) == 0) {
            st->keyId = o->keyId;
            break;
        }
    }
    auto& cipher = m.ciphers[st->keyId];
    if (!cipher) {
        auto made = crypto::AesGcm::create(fields->AesKey);
        if (!made) {
            v.outcome = KeyPair::Outcome::CipherFailed;
            v.error = made.error();
            return v;
        }
        cipher = std::move(*made);
    }
    v.outcome = KeyPair::Outcome::Ready;
    return v;
}

void PairEngine::dropStagedOutputs() {
    // An output that failed holds no file any more, only its reason, which
    // a later combination with the same opening reports again.
    for (auto& [key, o] : impl_->openings)
        if (o->output && !o->output->error()) o->output.reset();
}

PairEngine::Combination PairEngine::combination(int kp, int fp) {
    Impl& m = *impl_;
    if (!m.keyPairs[kp] || m.keyPairs[kp]->verdict.outcome != KeyPair::Outcome::Ready)
        panic("PairEngine::combination: the key pair is not ready");
    if (!m.filePairPresent(fp)) panic("PairEngine::combination: a file pair without both of its shares");
    Combination c{};
    c.outcome = m.evaluate(kp, fp, c);
    return c;
}

// Runs the checks of a combination in order and stops at the first that
// fails; fills in what it found on the way.
PairEngine::Combination::Outcome PairEngine::Impl::evaluate(int kp, int fp, Combination& c) {
    using O = Combination::Outcome;
    const share_set::KeyRecordFields& fields = keyPairs[kp]->verdict.fields;
    if (auto s = checkFilePair(fp); !s) return c.error = s.error(), O::CannotCombine;
    auto hash = hashOf(fp, kp);
    if (stopped) return O::Stopped;
    if (!hash) return c.error = hash.error(), O::ReadFailedHashing;
    c.combinedHash = *hash;
    if (!std::ranges::equal(c.combinedHash, fields.EncryptedFileHash)) return O::EncryptedHashMismatch;
    auto opened = open(kp, fp);
    if (stopped) return O::Stopped;
    if (!opened) return c.error = opened.error(), O::ReadFailedOpening;
    const Opening& o = **opened;
    if (o.result.blockError) return c.error = o.result.blockError, O::BlockFailed;
    if (o.result.decryptError) return c.error = o.result.decryptError, O::DecryptFailed;
    c.plainHash = o.result.plainHash;
    if (!std::ranges::equal(c.plainHash, fields.OrigFileHash)) return O::OriginalHashMismatch;
    c.output = o.output.get();
    c.outputError = o.outputError;
    return O::Passed;
}

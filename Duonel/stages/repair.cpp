// REPAIR: a share set with a damaged, copied or lost share made whole again
// without the file ever being restored. The survey judges every share as CHECK
// does; each share that is not intact is rebuilt from the two good shares of
// its kind (the same polynomials at a fresh x-coordinate), staged, flushed and
// moved into place, and all nine combinations are then verified as the
// split's verification does.
//
// Nothing is destroyed: a share file that is replaced keeps its bytes under
// its own name with ".replaced" appended, in case it was the share of another
// protection mistaken for a damaged one. An intact share is never touched.
#include "crypto/crypto.h"
#include "core/shamir.h"
#include "messages/messages.h"
#include "passes/rebuild_pass.h"
#include "passes/staged_file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/share_reader.h"
#include "stages/narration.h"
#include "stages/stages.h"
#include "stages/survey.h"
#include "stages/verification.h"

#include <vector>

using namespace shares;
using share_set::Kind;
using share_set::kPairs;
using share_set::kShares;
using share_set::ShareSet;

namespace {

// One share to rebuild: kind 0 for a key share, 1 for a file share; slot n - 1.
struct Rebuild {
    int kind;
    int share;
    int pair;  // the restoring pair of its kind, whose two shares it is made from
    std::uint8_t x = 0;
    StagedFile staged;
};

Kind kindOf(int kind) { return kind == 0 ? Kind::Key : Kind::File; }

std::string folderHolding(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A fresh x-coordinate for a share rebuilt from shares at a and b: any but
// theirs (and 0, which is no share's).
Result<std::uint8_t> freshX(std::uint8_t a, std::uint8_t b) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint8_t x = 0;
        if (auto s = crypto::randomBytes(ByteSpan(&x, 1)); !s) return fail(s.error());
        if (x != 0 && x != a && x != b) return x;
    }
    return fail("the random source gave no usable x-coordinate");
}

// The name a replaced share keeps: its own with ".replaced" appended, or
// ".replaced-2" and on, where that is taken.
std::string asideName(const std::string& path) {
    std::string name = path + ".replaced";
    for (int n = 2; platform::exists(name) && n < 1000; ++n) name = path + ".replaced-" + std::to_string(n);
    return name;
}

class Repair {
public:
    explicit Repair(const Survey& survey) : survey_(survey), set_(survey.set) {}

    RepairResult run();

private:
    bool plan();
    bool makeFolders();
    bool stage(Rebuild& r);
    bool place(Rebuild& r);
    void undoFolders();

    const Survey& survey_;
    const ShareSet& set_;
    std::vector<Rebuild> jobs_;
    std::vector<std::string> madeFolders_;
};

// The shares to rebuild: in a kind that is not all intact, each share
// outside the restoring pair that is not intact.
bool Repair::plan() {
    const auto [kp, fp] = *survey_.restoring;
    for (int kind = 0; kind < 2; ++kind) {
        if (allIntact(survey_.judged[kind])) continue;
        const int pair = kind == 0 ? kp : fp;
        for (int i = 0; i < kShares; ++i) {
            if (i == kPairs[pair][0] || i == kPairs[pair][1]) continue;
            if (survey_.judged[kind][i].state == ShareState::Intact) continue;
            jobs_.push_back({kind, i, pair, 0, {}});
        }
    }
    return !jobs_.empty();
}

// A share whose folder is gone gets its folder again, beside the others.
bool Repair::makeFolders() {
    auto& log = tlog::tool();
    const auto [kp, fp] = *survey_.restoring;
    const unsigned perm = share_set::folderPermissionsFor(survey_.keyPermissions[kPairs[kp][0]] &
                                                          survey_.keyPermissions[kPairs[kp][1]]);
    for (const Rebuild& r : jobs_) {
        const std::string folder = folderHolding(set_.path(kindOf(r.kind), r.share + 1));
        if (platform::exists(folder)) continue;
        if (auto s = platform::createFolder(folder, perm); !s) return log.joined("\tFolder creation failure: ", s.error()), false;
        madeFolders_.push_back(folder);
        log.printf("\tCreated Share Folder %d successfully: %s", {r.share + 1, folder});
        if (auto s = platform::flushFolder(folderHolding(folder)); !s)
            return log.joined("\tFolder creation failure: ", s.error()), false;
    }
    return true;
}

void Repair::undoFolders() {
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) {
        (void)platform::removeEmptyFolder(*it);
        (void)platform::flushFolder(folderHolding(*it));
    }
}

// Writes the new share to a staged file: nothing shows under its name yet.
bool Repair::stage(Rebuild& r) {
    auto& log = tlog::tool();
    const char* word = messages::kKindWords[r.kind];
    const auto [a, b] = kPairs[r.pair];
    const std::string path = set_.path(kindOf(r.kind), r.share + 1);
    log.printf("\tRebuilding %s Share %d from %s Share %d and %s Share %d",
               {word, r.share + 1, word, a + 1, word, b + 1});
    if (r.kind == 0) {
        const SecureBytes& ya = *survey_.keyShares[a];
        const SecureBytes& yb = *survey_.keyShares[b];
        auto x = freshX(ya.back(), yb.back());
        if (!x) return log.joined("\tCannot get random values ", x.error()), false;
        r.x = *x;
        const std::array<std::uint8_t, 2> xs{ya.back(), yb.back()};
        SecureBytes made(ya.size());
        const std::size_t n = ya.size() - shamir::ShareOverhead;
        const std::array<ConstByteSpan, 2> ys{ConstByteSpan(ya).first(n), ConstByteSpan(yb).first(n)};
        shamir::Combiner(xs, r.x).combineChunk(ys, ByteSpan(made).first(n));
        made.back() = r.x;
        const unsigned perm = share_set::filePermissionsFor(survey_.keyPermissions[a] & survey_.keyPermissions[b]);
        auto staged = StagedFile::create(path, perm, true);
        if (!staged) return log.joined("\tWriteFile failure: ", staged.error()), false;
        r.staged = std::move(*staged);
        r.staged.write(made);
        return true;
    }
    // The two good file shares are read again from where the survey found
    // them; the verification afterwards proves that what was read still was.
    std::array<std::optional<FileShare>, 2> good;
    unsigned perm = share_set::kFilePermissions;
    for (int k = 0; k < 2; ++k) {
        auto share = openFileShare(set_.filePath(kPairs[r.pair][k] + 1));
        if (!share) return log.joined("\tReadFile failure: ", share.error()), false;
        if (!share->x) return log.joined("\tReadFile failure: ", share->x.error()), false;
        auto bits = share->file.permissions();
        if (!bits) return log.joined("\tReadFile failure: ", bits.error()), false;
        perm &= *bits;
        good[k] = std::move(*share);
    }
    auto x = freshX(*good[0]->x, *good[1]->x);
    if (!x) return log.joined("\tCannot get random values ", x.error()), false;
    r.x = *x;
    auto staged = StagedFile::create(path, share_set::filePermissionsFor(perm), true);
    if (!staged) return log.joined("\tWriteFile failure: ", staged.error()), false;
    r.staged = std::move(*staged);
    progress::tool().expect(2 * (good[0]->size - shamir::ShareOverhead));
    const rebuild_pass::Outcome o = rebuild_pass::run(*good[0], *good[1], r.x, r.staged);
    if (o.stopped) return tellStopped();
    if (o.readError) return log.joined("\tReadFile failure: ", *o.readError), false;
    return true;
}

// Moves a share that is there aside, under a name of its own, and the new
// one into its place; a failure puts the old one back.
bool Repair::place(Rebuild& r) {
    auto& log = tlog::tool();
    const std::string path = set_.path(kindOf(r.kind), r.share + 1);
    std::string aside;
    if (platform::exists(path)) {
        aside = asideName(path);
        if (auto s = platform::renameToFree(path, aside); !s) return log.joined("\tWriteFile failure: ", s.error()), false;
    }
    if (auto s = r.staged.commit(); !s) {
        if (!aside.empty()) (void)platform::renameToFree(aside, path);
        return log.joined("\tWriteFile failure: ", s.error()), false;
    }
    log.printf("\tRebuilt %s Share %d written to disk successfully: %s", {messages::kKindWords[r.kind], r.share + 1, path});
    if (!aside.empty()) log.printf("\tThe share it replaces is kept as %s", {aside});
    return true;
}

RepairResult Repair::run() {
    auto& log = tlog::tool();
    plan();
    if (!makeFolders()) return undoFolders(), RepairResult::WriteFailed;
    for (Rebuild& r : jobs_) {
        const bool stopped = platform::interrupted();
        if (stopped) tellStopped();
        if (stopped || !stage(r)) {
            // The staged shares go with the jobs; the folders made for them
            // hold nothing then.
            jobs_.clear();
            undoFolders();
            return RepairResult::WriteFailed;
        }
    }
    // Placing takes milliseconds: once it starts, every share is placed, so
    // that a stop asked for now takes effect at the verification.
    for (Rebuild& r : jobs_)
        if (!place(r)) return RepairResult::WriteFailed;

    progress::tool().expect(kShares * survey_.fileShareSize);
    if (!verifyCombinations(set_, false)) return RepairResult::VerifyFailed;
    log.printf("\tSuccessfully verified all combinations to re-generate the original file");
    for (const Rebuild& r : jobs_)
        log.printf(messages::kRebuilt, {messages::kKindWords[r.kind], r.share + 1, set_.path(kindOf(r.kind), r.share + 1)});
    log.printf(messages::kRepairCannotRevoke);
    return RepairResult::Repaired;
}

}  // namespace

RepairResult RepairShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders) {
    auto& log = tlog::tool();
    const SurveyResult found = SurveyShares(FolderName, furtherFolders);
    if (found.end != SurveyResult::End::Done) return RepairResult::Lost;
    const Survey& survey = *found.survey;
    if (!survey.restorable()) {
        log.printf("\tThe file cannot be restored from these shares: nothing can be repaired");
        return RepairResult::Lost;
    }
    if (survey.intact()) {
        log.printf(messages::kNothingToRepair);
        return RepairResult::NothingToRepair;
    }
    return Repair(survey).run();
}

// The restore (CombineFiles) on arbitrary share files and folder names, laid
// out in a scratch folder. Input: a flags byte, the share set's layout, the
// folder name handed to the restore (or one derived from the layout), and
// what already stands under the restored file's name.
//
// Checked against the whole-buffer reference path, case by case:
// - it succeeds exactly when some key pair and file pair pass every check
//   and the restored name may be written: no failure where the shares hold
//   the file, no success where they do not;
// - a success wrote exactly one file, the first passing combination's
//   plaintext, whose SHA-256 is the one its key record claims;
// - a failure left the folder exactly as it was: no partial file, no
//   temporary file, an existing file of that name byte for byte intact;
// - the share set is only ever read.
#include "fuzz_support.h"
#include "stages/stages.h"
#include "shareset/key_record.h"
#include "shareset/share_set.h"

#include <set>

namespace {

namespace fs = std::filesystem;

enum class Existing : std::uint8_t { None = 0, Writable = 1, ReadOnly = 2, Folder = 3 };

struct Case {
    fuzz::Layout layout;
    std::string folderArg;
    Existing existing = Existing::None;
    Bytes existingContent;
};

Case readCase(fuzz::Reader& r) {
    Case c;
    const std::uint8_t flags = r.u8();
    c.existing = static_cast<Existing>((flags >> 3) & 3);
    c.layout = fuzz::readLayout(r);
    if (flags & 1) {
        c.folderArg = r.tokens(24, fuzz::folderAlphabet());
    } else {
        static const char digits[] = {'1', '2', '3', '9'};
        c.folderArg = std::string("Vesk") + digits[(flags >> 1) & 3] + "_" + share_set::FileNameNoDots(c.layout.name);
    }
    if (c.existing == Existing::Writable || c.existing == Existing::ReadOnly) c.existingContent = r.bytes(r.u16());
    return c;
}

bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The name the restore writes, by the folder-name rules; nothing when the
// folder name is refused. The name made of the suffix with "." for every "_"
// comes first, when any of its share files is there; otherwise the one name
// whose share files are in the set's folders and whose dots, turned into
// "_", give the suffix; two or more such names are refused.
std::optional<std::string> restoredName(const std::string& folderArg, std::string& suffix) {
    if (folderArg.size() < 4 || folderArg.compare(0, 4, "Vesk") != 0) return std::nullopt;
    const std::size_t underscore = folderArg.find('_');
    if (underscore == std::string::npos) return std::nullopt;
    suffix = folderArg.substr(underscore + 1);
    std::string dotted = suffix;
    for (char& ch : dotted)
        if (ch == '_') ch = '.';
    std::error_code ec;
    if (plainName(dotted)) {
        for (int n = 1; n <= fuzz::kShares; ++n)
            for (const char* kind : {"S", "F"})
                if (fs::exists(fuzz::pathOf(share_set::folderName(n, suffix) + "/" + kind + std::to_string(n) + "10_" + dotted), ec))
                    return dotted;
    }
    std::set<std::string> fitting;
    if (suffix.find_first_of("/\\") == std::string::npos) {
        for (int n = 1; n <= fuzz::kShares; ++n) {
            const fs::path folder = fuzz::pathOf(share_set::folderName(n, suffix));
            if (!fs::is_directory(folder, ec)) continue;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                const std::string entry = e.path().filename().string();
                for (const char* kind : {"S", "F"}) {
                    const std::string prefix = kind + std::to_string(n) + "10_";
                    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
                    const std::string name = entry.substr(prefix.size());
                    if (plainName(name) && share_set::FileNameNoDots(name) == suffix) fitting.insert(name);
                }
            }
        }
    }
    if (fitting.size() == 1) return *fitting.begin();
    if (!fitting.empty() || !plainName(dotted)) return std::nullopt;
    return dotted;
}

// What the shares on disk really restore, in the restore's order of pairs.
std::optional<Bytes> firstPassingPlaintext(const std::string& suffix, const std::string& name) {
    std::array<std::optional<Bytes>, fuzz::kShares + 1> keys, files;  // by share number
    int keyCount = 0, fileCount = 0;
    const auto set = share_set::ShareSet::inFolders(suffix, name);
    for (int n = 1; n <= fuzz::kShares; ++n) {
        keys[n] = fuzz::readRegular(fuzz::pathOf(set.keyPath(n)), share_set::kMaxKeyShareSize);
        keyCount += keys[n].has_value();
    }
    if (keyCount < 2) return std::nullopt;
    for (int n = 1; n <= fuzz::kShares; ++n) {
        files[n] = fuzz::readRegular(fuzz::pathOf(set.filePath(n)), UINT64_MAX);
        fileCount += files[n].has_value();
    }
    if (fileCount < 2) return std::nullopt;
    for (auto [a, b] : fuzz::kPairs) {
        if (!keys[a] || !keys[b]) continue;
        auto rec = fuzz::combineRecord(*keys[a], *keys[b]);
        if (!rec || rec->tooShort()) continue;
        for (auto [c, d] : fuzz::kPairs) {
            if (!files[c] || !files[d]) continue;
            auto o = fuzz::tryPair(*rec, *files[c], *files[d]);
            if (o.passes()) return Bytes(o.plain.begin(), o.plain.end());
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::initOnce();
    fuzz::Reader r(data, size);
    const Case c = readCase(r);

    auto& scratch = fuzz::Scratch::get();
    scratch.reset();
    fuzz::materialise(c.layout);
    std::string suffix;
    const auto name = restoredName(c.folderArg, suffix);
    if (name && c.existing != Existing::None) {
        const fs::path p = fuzz::pathOf(*name);
        std::error_code ec;
        if (c.existing == Existing::Folder) {
            fs::create_directories(p / "inside", ec);
        } else if (!fs::exists(p, ec)) {
            fuzz::writeBytes(p, c.existingContent);
            if (c.existing == Existing::ReadOnly)
                fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                fs::perm_options::remove, ec);
        }
    }

    const std::optional<Bytes> expected = name ? firstPassingPlaintext(suffix, *name) : std::nullopt;
    std::error_code ec;
    const bool nameFree = !name || !fs::exists(fuzz::pathOf(*name), ec) ||
                          (fs::is_regular_file(fuzz::pathOf(*name), ec) && c.existing != Existing::ReadOnly);
    const fuzz::Picture before = fuzz::picture(scratch.path());

    bool ok = false;
    {
        fuzz::LogCapture log;
        try {
            ok = CombineFiles(c.folderArg);
        } catch (const fuzz::FatalExit& e) {
            fuzz::violation("the restore ended the tool", std::to_string(e.code));
        }
        log.checkWellFormed();
        if (ok) FUZZ_CHECK(log.lastMessage() == "\tGreat!\n", log.lastMessage());
    }
    const fuzz::Picture after = fuzz::picture(scratch.path());

    const bool shouldRestore = expected.has_value() && nameFree;
    FUZZ_CHECK(ok == shouldRestore, std::string(ok ? "restored" : "did not restore") + " from folder name '" +
                                        c.folderArg + "'" + (expected ? ", the shares hold the file" : ""));
    if (!ok) {
        FUZZ_CHECK(before == after, fuzz::describeDifference(before, after));
        return 0;
    }
    // Exactly one entry new or changed: the restored file, holding the first
    // passing combination's plaintext.
    int differences = 0;
    for (const auto& [path, entry] : after) {
        auto it = before.find(path);
        if (it != before.end() && it->second == entry) continue;
        ++differences;
        FUZZ_CHECK(!entry.first && entry.second == *expected, "wrong bytes restored to " + path);
    }
    for (const auto& [path, entry] : before) FUZZ_CHECK(after.count(path) || path == *name, "removed: " + path);
    FUZZ_CHECK(differences == 1 || (differences == 0 && before.count(*name) && before.at(*name).second == *expected),
               fuzz::describeDifference(before, after));
    auto restored = fuzz::readRegular(fuzz::pathOf(*name), UINT64_MAX);
    FUZZ_CHECK(restored && *restored == *expected, *name);
    return 0;
}

// Writes the seed corpus: real share sets made by the split stages, whole
// and damaged in the ways the fuzzers should start from.
//   fuzz_seed_maker OUTDIR    -> OUTDIR/combine_parts, combine_files, verify_shares
// The seeds in the repository were made with it; run it again only to
// change them.
#include "fuzz_support.h"
#include "stages/stages.h"
#include "core/shamir.h"
#include "shareset/share_set.h"

#include <functional>

namespace {

namespace fs = std::filesystem;

void save(const fs::path& dir, const std::string& label, const Bytes& data) {
    fs::create_directories(dir);
    fuzz::writeBytes(dir / label, data);
}

// Splits a file of the given content for real and reads its six shares back.
fuzz::Layout splitForReal(const std::string& name, const Bytes& content) {
    auto& scratch = fuzz::Scratch::get();
    scratch.reset();
    fuzz::writeBytes(fuzz::pathOf(name), content);
    fuzz::LogCapture log;
    const auto set = share_set::ShareSet::ofFile(name);
    if (!CreateShareFolders(set) || !SplitFile(set)) fuzz::violation("the split failed", log.lastMessage());
    fuzz::Layout l;
    l.name = name;
    for (int n = 1; n <= fuzz::kShares; ++n) {
        for (auto [kind, slot] : {std::pair{share_set::Kind::Key, fuzz::Layout::keySlot(n)},
                                  std::pair{share_set::Kind::File, fuzz::Layout::fileSlot(n)}}) {
            auto bytes = fuzz::readRegular(fuzz::pathOf(set.path(kind, n)), UINT64_MAX);
            if (!bytes) fuzz::violation("a share is missing", name);
            l.slots[static_cast<std::size_t>(slot)] = {fuzz::Slot::File, std::move(*bytes)};
        }
    }
    return l;
}

Bytes combineFilesCase(const fuzz::Layout& l, int digit, const std::string& folderArg, int existing,
                       const Bytes& existingContent = {}) {
    fuzz::Writer w;
    w.u8(static_cast<std::uint8_t>((folderArg.empty() ? 0 : 1) | (digit << 1) | (existing << 3)));
    fuzz::writeLayout(w, l);
    if (!folderArg.empty()) w.tokens(folderArg, fuzz::folderAlphabet());
    if (existing == 1 || existing == 2) {
        w.u16(static_cast<std::uint16_t>(existingContent.size()));
        w.bytes(existingContent);
    }
    return w.data();
}

Bytes verifyCase(const fuzz::Layout& l) {
    fuzz::Writer w;
    fuzz::writeLayout(w, l);
    return w.data();
}

Bytes combinePartsCase(const std::vector<Bytes>& parts) {
    fuzz::Writer w;
    w.u8(static_cast<std::uint8_t>(parts.size()));
    const std::size_t common = parts.empty() ? 0 : parts[0].size();
    w.u8(static_cast<std::uint8_t>(common));
    std::uint8_t own = 0;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].size() != common) own = static_cast<std::uint8_t>(own | (1u << i));
    w.u8(own);
    w.u8(3);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (own & (1u << i)) w.u8(static_cast<std::uint8_t>(parts[i].size()));
        w.bytes(parts[i]);
    }
    return w.data();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_maker OUTDIR\n");
        return 2;
    }
    fuzz::initOnce();
    const fs::path out = fs::absolute(argv[1]);

    // Combine: real shares, and the lists its checks refuse.
    {
        const fs::path dir = out / "combine_parts";
        const Bytes secret = {'s', 'e', 'c', 'r', 'e', 't', 0, 1, 2, 0xFF};
        // The core hands shares out in buffers that wipe themselves; the
        // corpus holds them as plain bytes.
        const auto plain = [](const auto& shares) {
            std::vector<Bytes> bytes;
            for (const auto& share : *shares) bytes.emplace_back(share.begin(), share.end());
            return bytes;
        };
        const auto three = plain(shamir::Split(secret, 3, 2));
        const auto five = plain(shamir::Split(secret, 5, 3));
        save(dir, "pair", combinePartsCase({three[0], three[1]}));
        save(dir, "three", combinePartsCase(three));
        save(dir, "threshold-three", combinePartsCase({five[0], five[2], five[4]}));
        save(dir, "none", combinePartsCase({}));
        save(dir, "one", combinePartsCase({three[0]}));
        save(dir, "one-byte-parts", combinePartsCase({Bytes{1}, Bytes{2}}));
        Bytes shorter = three[1];
        shorter.erase(shorter.begin());
        save(dir, "unequal", combinePartsCase({three[0], shorter}));
        save(dir, "duplicate", combinePartsCase({three[0], three[0]}));
        Bytes zeroX = three[1];
        zeroX.back() = 0;
        save(dir, "x-zero", combinePartsCase({three[0], zeroX}));
    }

    const fuzz::Layout empty = splitForReal("x", {});
    const fuzz::Layout small = splitForReal("a.b", Bytes(100, 0x5A));
    const fuzz::Layout other = splitForReal("a.b", Bytes(100, 0x5A));
    const fuzz::Layout accented = splitForReal("\xc3\xa9.Z.a", Bytes{'h', 'i', '\n'});
    const fuzz::Layout larger = splitForReal("Z-7", Bytes(1500, 0x33));
    // Names whose "_" the folder's name cannot tell from a ".".
    const fuzz::Layout underscored = splitForReal("a_b.x", Bytes(200, 0x61));
    const fuzz::Layout onlyUnderscores = splitForReal("x_a_b", Bytes(20, 0x62));

    // Damage applied to a copy of a set.
    using Damage = std::function<void(fuzz::Layout&)>;
    auto damaged = [](fuzz::Layout l, const Damage& d) {
        d(l);
        return l;
    };
    auto slot = [](fuzz::Layout& l, int index) -> fuzz::Slot& { return l.slots[static_cast<std::size_t>(index)]; };
    const std::vector<std::pair<std::string, Damage>> damages = {
        {"intact", [](fuzz::Layout&) {}},
        {"key1-missing", [&](fuzz::Layout& l) { slot(l, 0).mode = fuzz::Slot::Absent; }},
        {"file2-folder", [&](fuzz::Layout& l) { slot(l, 3).mode = fuzz::Slot::Folder; }},
        {"file1-empty", [&](fuzz::Layout& l) { slot(l, 1).content.clear(); }},
        {"file3-cut", [&](fuzz::Layout& l) { slot(l, 5).content.resize(slot(l, 5).content.size() / 2); }},
        {"key2-appended", [&](fuzz::Layout& l) { slot(l, 2).content.push_back(0x42); }},
        {"file1-x-zero", [&](fuzz::Layout& l) { slot(l, 1).content.back() = 0; }},
        {"key3-x-zero", [&](fuzz::Layout& l) { slot(l, 4).content.back() = 0; }},
        {"copied-folder",
         [&](fuzz::Layout& l) {
             slot(l, 2) = slot(l, 0);
             slot(l, 3) = slot(l, 1);
         }},
        {"file2-flipped", [&](fuzz::Layout& l) { slot(l, 3).content[0] ^= 1; }},
        {"key1-record-byte", [&](fuzz::Layout& l) { slot(l, 0).content[50] ^= 0x80; }},
        {"key1-fill-byte", [&](fuzz::Layout& l) { slot(l, 0).content[300] ^= 0x80; }},
        {"mixed-splits",
         [&](fuzz::Layout& l) {
             slot(l, 0) = other.slots[0];
             slot(l, 1) = other.slots[1];
         }},
        {"keys-of-other-split",
         [&](fuzz::Layout& l) {
             for (int n = 1; n <= fuzz::kShares; ++n) slot(l, fuzz::Layout::keySlot(n)) = other.slots[static_cast<std::size_t>(fuzz::Layout::keySlot(n))];
         }},
        {"record-short",
         [&](fuzz::Layout& l) {
             for (int n = 1; n <= fuzz::kShares; ++n) {
                 Bytes& k = slot(l, fuzz::Layout::keySlot(n)).content;
                 const std::uint8_t x = k.back();
                 k.resize(60);
                 k.back() = x;
             }
         }},
    };

    for (const auto& [label, damage] : damages) {
        const fuzz::Layout l = damaged(small, damage);
        save(out / "verify_shares", label, verifyCase(l));
        save(out / "combine_files", label, combineFilesCase(l, 1, "", 0));
    }
    save(out / "verify_shares", "empty-file", verifyCase(empty));
    save(out / "verify_shares", "accented", verifyCase(accented));
    save(out / "verify_shares", "larger", verifyCase(larger));

    auto cf = [&](const std::string& label, const Bytes& data) { save(out / "combine_files", label, data); };
    cf("empty-file", combineFilesCase(empty, 2, "", 0));
    cf("accented", combineFilesCase(accented, 0, "", 0));
    cf("larger-folder-9", combineFilesCase(larger, 3, "", 0));
    cf("underscore-in-name", combineFilesCase(underscored, 1, "", 0));
    cf("only-underscores-name-taken", combineFilesCase(onlyUnderscores, 2, "", 1, Bytes{'o', 'l', 'd'}));
    cf("name-taken-writable", combineFilesCase(small, 0, "", 1, Bytes{'o', 'l', 'd'}));
    cf("name-taken-read-only", combineFilesCase(small, 0, "", 2, Bytes{'o', 'l', 'd'}));
    cf("name-taken-folder", combineFilesCase(small, 0, "", 3));
    cf("folder-lower-case", combineFilesCase(small, 0, "vesk1_a_b", 0));
    cf("folder-no-underscore", combineFilesCase(small, 0, "Vesk2", 0));
    cf("folder-bare-word", combineFilesCase(small, 0, "Vesk_a_b", 0));
    cf("folder-dots", combineFilesCase(small, 0, "Vesk1_..", 0));
    cf("folder-slash", combineFilesCase(small, 0, "Vesk1_a/b", 0));
    cf("folder-backslash", combineFilesCase(small, 0, "Vesk1_..\\a", 0));
    std::printf("seeds written to %s\n", out.string().c_str());
    return 0;
}

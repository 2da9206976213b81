// The share set's own rules, on their own: the names both programs derive
// (for the tool's UTF-8 and the front-end's UTF-16 alike), which files are a
// share folder's own, the groups a shape gives the readers, how a folder
// name is turned into a set on disk, and the key record's layout.
#include "crypto/crypto.h"
#include "share_fixture.h"
#include "shareset/folder_contents.h"
#include "shareset/key_record.h"
#include "shareset/names.h"
#include "shareset/set_finder.h"
#include "shareset/set_lock.h"
#include "shareset/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace share_set;
using test_support::CapturedLog;
using test_support::ScratchDir;
using test_support::writeFile;

std::u16string wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Each name's share folders and share files, and the way back from a share
// file to the name; the front-end's UTF-16 rule gives the same names.
TEST(Names, EachFileGivesItsFoldersAndShareFilesAndBack) {
    struct Case {
        const char* file;
        const char* suffix;
    };
    for (const Case c : {Case{"report.pdf", "report_pdf"}, Case{"report.final.pdf", "report_final_pdf"},
                         Case{"my_notes.txt", "my_notes_txt"}, Case{"noext", "noext"}, Case{".hidden", "_hidden"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(FileNameNoDots(c.file), c.suffix);
        EXPECT_EQ(folderName(2, FileNameNoDots(c.file)), std::string("Vesk2_") + c.suffix);
        EXPECT_EQ(folderName(12, c.suffix), std::string("Vesk12_") + c.suffix);
        EXPECT_EQ(folderSuffixOf(folderName(3, c.suffix)), c.suffix);
        EXPECT_EQ(shareFileName(Kind::File, 1, c.file), std::string("F110_") + c.file);
        EXPECT_EQ(shareFileName(Kind::Key, 3, c.file), std::string("S310_") + c.file);
        EXPECT_EQ(shareFileName(Kind::Key, 27, c.file), std::string("S2710_") + c.file);
        for (const Kind kind : {Kind::File, Kind::Key}) {
            EXPECT_EQ(fileNameOfShare(shareFileName(kind, 3, c.file), 3), c.file);
            EXPECT_EQ(fileNameOfShare(shareFileName(kind, 3, c.file), 2), std::nullopt) << "share 3's name is not share 2's";
            EXPECT_EQ(nameFittingSuffix(shareFileName(kind, 3, c.file), 3, c.suffix), c.file);
            EXPECT_EQ(nameFittingSuffix(shareFileName(kind, 3, c.file), 3, "other"), std::nullopt);
        }
        // The same rules over UTF-16.
        EXPECT_EQ(FileNameNoDots(wide(c.file)), wide(c.suffix));
        EXPECT_EQ(folderName(2, wide(c.suffix)), wide(folderName(2, c.suffix)));
        EXPECT_EQ(shareFileName(Kind::Key, 3, wide(c.file)), wide(shareFileName(Kind::Key, 3, c.file)));
        EXPECT_EQ(fileNameOfShare(wide(shareFileName(Kind::File, 1, c.file)), 1), wide(c.file));
    }
    // A suffix spells a name with every "_" as "." (the name "my_notes.txt"
    // is found by its share files instead).
    EXPECT_EQ(fileNameSpelledBy("my_notes_txt"), "my.notes.txt");
    EXPECT_EQ(fileNameSpelledBy(u"report_pdf"), u"report.pdf");
    // Only a name that begins with the folder word and holds a "_" is a
    // share folder's.
    EXPECT_EQ(folderSuffixOf("Vesk1_a_b"), "a_b");
    EXPECT_EQ(folderSuffixOf("Vesk1"), std::nullopt);
    EXPECT_EQ(folderSuffixOf("vesk1_a"), std::nullopt);
    EXPECT_EQ(folderSuffixOf(u"Other_a"), std::nullopt);
    EXPECT_EQ(fileNameOfShare("F110_", 1), std::nullopt) << "a share file names a file";
    // The marks of a replacement, and the names kept copies get.
    EXPECT_EQ(names::markEnding<char>(Mark::New), ".new");
    EXPECT_EQ(names::markEnding<char16_t>(Mark::Ready), u".ready");
    EXPECT_EQ(names::markEnding<char>(Mark::Old), ".old");
    EXPECT_EQ(names::replacedEnding<char>(1), ".replaced");
    EXPECT_EQ(names::replacedEnding<char16_t>(2), u".replaced-2");
}

// A share folder's own files are its two share files of the name, the
// copies a repair kept of them (under ".replaced", ".replaced-N", or a name
// cut to fit the ending), and the temporary names of either; what replaces
// or removes a share folder removes those, and nothing else.
TEST(FolderContents, TheSetsOwnFilesAndNothingElse) {
    const std::string name = "a.bin";
    struct Case {
        std::string entry;
        bool own;
    } cases[] = {
        {"F210_a.bin", true},
        {"S210_a.bin", true},
        {"F210_a.bin.replaced", true},
        {"S210_a.bin.replaced-2", true},
        {"F210_a.bin.replaced-17", true},
        {"F210_a.b.replaced", true},  // a kept name cut to leave room for its ending
        {"F210_a.bin.part-0123456789ab", true},
        {"F210_a.bin.replaced-", false},
        {"F210_a.bin.replaced-x", false},
        {"F210.replaced", false},  // less than the share's name without its file
        {"F310_a.bin", false},     // another share folder's share
        {"F210_b.bin", false},     // another file's share
        {"F210_a.bin.old", false},
        {"notes.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOwnFile(c.entry, name, 2), c.own) << c.entry;

    ScratchDir dir;
    fs::create_directory("Vesk2_a_bin");
    for (const Case& c : cases) writeFile(fs::path("Vesk2_a_bin") / c.entry, "x");
    FolderContents got = contentsOf("Vesk2_a_bin", name, 2);
    EXPECT_TRUE(got.there && got.keyShare && got.fileShare);
    std::vector<std::string> foreign;
    for (const Case& c : cases)
        if (!c.own) foreign.push_back(c.entry);
    std::ranges::sort(foreign);
    EXPECT_EQ(got.foreign, foreign);
    // A kept copy is a share there, for whether a folder holds one.
    fs::remove(fs::path("Vesk2_a_bin") / "S210_a.bin");
    EXPECT_TRUE(contentsOf("Vesk2_a_bin", name, 2).keyShare);
    fs::remove(fs::path("Vesk2_a_bin") / "S210_a.bin.replaced-2");
    EXPECT_FALSE(contentsOf("Vesk2_a_bin", name, 2).keyShare);
    EXPECT_FALSE(contentsOf("Vesk9_a_bin", name, 9).there);
}

// The groups the readers try. The default set's are its three pairs in the
// order every log of a restore has named them; any shape's groups cover
// every share equally and are groups of its threshold of distinct shares.
// The locks a run holds on its sets: one rule for both programs, so that the
// tool's UTF-8 spelling of a folder and the front-end's UTF-16 one, in either
// case and with either separator, meet on one lock; a protection, an update
// and the readers of one set meet too, and nothing else does.
TEST(SetLock, EveryRunOnOneSetNamesOneLockAndOtherSetsOthers) {
    using share_set::lockNamesOf;
    const auto one = [](std::vector<std::string> names) {
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : names.front();
    };
    const std::string set = one(lockNamesOf<char>(true, "E:\\Users\\\xc3\xa9va", "report.pdf", {}));
    EXPECT_TRUE(set.starts_with(share_set::kLockWord)) << set;
    EXPECT_EQ(set.size(), std::string(share_set::kLockWord).size() + 16);
    const std::vector<std::string> same = {
        one(lockNamesOf<char16_t>(true, u"E:\\Users\\\u00e9va", u"report.pdf", {})),
        one(lockNamesOf<char>(true, "e:/users/\xc3\xa9VA/", "report.pdf", {})),
        one(lockNamesOf<char>(false, "E:\\Users\\\xc3\xa9va", "Vesk2_report_pdf", {})),
        one(lockNamesOf<char16_t>(false, u"E:\\Users\\\u00e9va\\", u"Vesk1_report_pdf.ready", {})),
        one(lockNamesOf<char>(true, "E:\\Users\\\xc3\xa9va", "report_pdf", {})),
    };
    for (const std::string& name : same) EXPECT_EQ(name, set);
    const std::vector<std::string> others = {
        one(lockNamesOf<char>(true, "E:\\Users\\\xc3\xa9va", "report.txt", {})),
        one(lockNamesOf<char>(true, "E:\\Users\\\xc3\xa9v", "areport.pdf", {})),
        one(lockNamesOf<char>(true, "E:\\Users", "report.pdf", {})),
        one(lockNamesOf<char16_t>(true, u"E:\\Users\\\u00e8va", u"report.pdf", {})),
    };
    for (const std::string& name : others) EXPECT_NE(name, set);
    EXPECT_TRUE(lockNamesOf<char>(false, "E:\\", "report.pdf", {}).empty()) << "a name that is no share folder's";

    // A set kept in places: a protection's places hold its share folders, a
    // reader's further folders are share folders in their places; either
    // way each place's set is held, once.
    const std::vector<std::string> placed =
        lockNamesOf<char>(true, "C:\\home", "a.bin", {"D:\\", "E:\\keep", "D:"});
    EXPECT_EQ(placed, (std::vector<std::string>{one(lockNamesOf<char>(true, "C:\\home", "a.bin", {})),
                                                one(lockNamesOf<char>(true, "D:\\", "a.bin", {})),
                                                one(lockNamesOf<char>(true, "E:\\keep", "a.bin", {}))}));
    EXPECT_EQ(lockNamesOf<char16_t>(false, u"C:\\home", u"Vesk1_a_bin", {u"D:\\Vesk2_a_bin", u"E:\\keep\\Vesk3_a_bin"}),
              placed);
}

TEST(Shape, GroupsAreTheDefaultsPairsAndCoverEveryShapeEvenly) {
    EXPECT_EQ(groupsOf(kDefaultShape), (std::vector<Group>{{0, 1}, {1, 2}, {2, 0}}));
    EXPECT_EQ(slotPairsOf(3), groupsOf(kDefaultShape));
    EXPECT_EQ(groupsOf(Shape{4, 4}), (std::vector<Group>{{0, 1, 2, 3}})) << "every share needed: one group";
    for (const Shape shape : {Shape{2, 2}, Shape{5, 3}, Shape{7, 2}, Shape{9, 5}, Shape{255, 128}, Shape{255, 255}}) {
        SCOPED_TRACE(::testing::Message() << shape.threshold << " of " << shape.shares);
        ASSERT_TRUE(isValid(shape));
        std::vector<int> uses(static_cast<std::size_t>(shape.shares));
        for (const Group& g : groupsOf(shape)) {
            ASSERT_EQ(static_cast<int>(g.size()), shape.threshold);
            EXPECT_EQ(std::set<int>(g.begin(), g.end()).size(), g.size()) << "distinct shares";
            for (int slot : g) ++uses[static_cast<std::size_t>(slot)];
        }
        const int each = shape.threshold == shape.shares ? 1 : shape.threshold;
        EXPECT_TRUE(std::ranges::all_of(uses, [&](int u) { return u == each; }));
    }
    for (const int shares : {2, 3, 4, 5, 8}) {
        // Every two slots once.
        std::set<std::pair<int, int>> seen;
        for (const Group& p : slotPairsOf(shares)) seen.insert({std::min(p[0], p[1]), std::max(p[0], p[1])});
        EXPECT_EQ(seen.size(), slotPairsOf(shares).size());
        EXPECT_EQ(static_cast<int>(seen.size()), shares * (shares - 1) / 2);
    }
    for (const Shape bad : {Shape{3, 1}, Shape{2, 3}, Shape{256, 2}, Shape{1, 1}}) EXPECT_FALSE(isValid(bad));
}

// A share set on disk, as the folder name the user gives stands for it.
// Where a name holds "_" of its own, the share files there tell it; where
// two names fit, nothing is guessed.
TEST(SetNamedBy, TheFolderNameAndTheShareFilesThereNameTheSet) {
    // Share files of `file`, shares `numbers`, beside each other.
    const auto lay = [](const std::string& file, std::initializer_list<int> numbers) {
        for (int n : numbers) {
            const ShareSet set = ShareSet::ofFile(file);
            fs::create_directories(test_support::u8path(set.folder(n)));
            writeFile(test_support::u8path(set.keyPath(n)), "k");
            writeFile(test_support::u8path(set.filePath(n)), "f");
        }
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<int>>> laid;
        const char* folder;
        std::optional<std::string> name;  // of the set found; none: refused
        const char* said = "";            // a refusal's entry begins so
    };
    const std::vector<Case> cases{
        {"a plain name", {{"report.pdf", {1, 2, 3}}}, "Vesk2_report_pdf", "report.pdf"},
        {"nothing there yet: the name the folder spells", {}, "Vesk1_report_pdf", "report.pdf"},
        {"a name with _ of its own", {{"my_notes.txt", {1, 3}}}, "Vesk3_my_notes_txt", "my_notes.txt"},
        {"one share of the name the folder spells, a set of the one that fits",
         {{"a.b.c", {1}}, {"a_b.c", {1, 2, 3}}},
         "Vesk1_a_b_c",
         "a_b.c"},
        {"two names that fit, each with enough shares",
         {{"a_b.c", {1, 2}}, {"a.b_c", {2, 3}}},
         "Vesk1_a_b_c",
         std::nullopt,
         "\tThe share folders hold the shares of more than one file: a.b_c, a_b.c"},
        {"not a share folder's name", {}, "Backup_report_pdf", std::nullopt, "\tFolder Name should start with Vesk"},
        {"no _ in it", {}, "Vesk1", std::nullopt, "\tFolder Name is not in expected format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        for (const auto& [file, numbers] : c.laid)
            for (int n : numbers) lay(file, {n});
        CapturedLog log;
        const std::optional<ShareSet> set = share_folders::setNamedBy(c.folder);
        ASSERT_EQ(set.has_value(), c.name.has_value());
        if (set) {
            EXPECT_EQ(set->name(), *c.name);
            EXPECT_EQ(set->shape(), kDefaultShape);
            EXPECT_EQ(set->folder(1), folderName(1, *folderSuffixOf(std::string(c.folder))));
        } else {
            ASSERT_FALSE(log.messages().empty());
            EXPECT_TRUE(log.messages().back().starts_with(c.said)) << log.messages().back();
        }
    }
}

// A share that is not beside the others is taken from a further folder that
// holds it, and only for the shares not there; a further folder that is no
// folder is told and passed over.
TEST(SetNamedBy, SharesElsewhereAreFoundInTheFurtherFoldersGiven) {
    ScratchDir dir;
    const ShareSet beside = ShareSet::ofFile("ledger.ods");
    for (int n : {1, 2}) {
        fs::create_directory(beside.folder(n));
        writeFile(beside.keyPath(n), "k");
        writeFile(beside.filePath(n), "f");
    }
    fs::create_directories("usb/Vesk3_ledger_ods");
    writeFile("usb/Vesk3_ledger_ods/" + shareFileName(Kind::File, 3, "ledger.ods"), "f");
    writeFile("usb/Vesk3_ledger_ods/" + shareFileName(Kind::File, 1, "ledger.ods"), "a copy");
    CapturedLog log;
    const auto set = share_folders::setNamedBy("Vesk1_ledger_ods", {"no-such-folder", "usb/Vesk3_ledger_ods"});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->filePath(3), "usb/Vesk3_ledger_ods/F310_ledger.ods");
    EXPECT_EQ(set->keyPath(3), beside.keyPath(3)) << "not there either: where the set puts it";
    EXPECT_EQ(set->filePath(1), beside.filePath(1)) << "a share beside the others is that one";
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_TRUE(log.messages()[0].starts_with("\tA share folder given to look in is passed over: no-such-folder"));
}

// The record's fields at their offsets, the marker, and the fill drawn from
// the random source: two records of the same key differ only in their fill.
TEST(KeyRecord, FieldsStandAtTheirOffsetsAndTheFillIsDrawnAnew) {
    const Bytes key = test_support::pseudoRandomBytes(crypto::kKeySize, 1);
    const Bytes nonce = test_support::pseudoRandomBytes(crypto::kNonceSize, 2);
    crypto::Digest plain{}, sealed{};
    std::ranges::fill(plain, std::uint8_t{0xA1});
    std::ranges::fill(sealed, std::uint8_t{0xB2});
    auto a = makeKeyRecord(key, nonce, plain, sealed);
    auto b = makeKeyRecord(key, nonce, plain, sealed);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), 511u);
    EXPECT_TRUE(std::equal(key.begin(), key.end(), a->begin()));
    EXPECT_TRUE(std::equal(nonce.begin(), nonce.end(), a->begin() + 32));
    EXPECT_TRUE(std::all_of(a->begin() + 44, a->begin() + 76, [](std::uint8_t v) { return v == 0xA1; }));
    EXPECT_TRUE(std::all_of(a->begin() + 76, a->begin() + 108, [](std::uint8_t v) { return v == 0xB2; }));
    EXPECT_EQ(std::memcmp(a->data() + 108, "Tessaron key v1.0", 17), 0);
    EXPECT_TRUE(std::equal(a->begin(), a->begin() + 125, b->begin()));
    EXPECT_FALSE(std::equal(a->begin() + 125, a->end(), b->begin() + 125)) << "the fill is random";

    const auto fields = readKeyRecord(*a);
    ASSERT_TRUE(fields);
    EXPECT_TRUE(std::ranges::equal(fields->AesKey, key));
    EXPECT_TRUE(std::ranges::equal(fields->nonce, nonce));
    EXPECT_TRUE(std::ranges::equal(fields->OrigFileHash, plain));
    EXPECT_TRUE(std::ranges::equal(fields->EncryptedFileHash, sealed));
    // A reader needs the first 108 bytes and no more.
    EXPECT_TRUE(readKeyRecord(ConstByteSpan(*a).first(108)));
    EXPECT_FALSE(readKeyRecord(ConstByteSpan(*a).first(107)));
}

}  // namespace

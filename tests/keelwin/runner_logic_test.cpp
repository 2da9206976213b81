// The tool runner's decisions: where the tool runs, what the status line and
// the log show for each chunk of the tool's output, how the bar moves.
#include "RunnerLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keelwin::SplitTargetPath;
using keelwin::StatusTextOf;
using keelwin::Utf8ChunkDecoder;

std::string bytesOf(std::u8string_view s) { return std::string(s.begin(), s.end()); }

struct PathCase {
    std::u16string path;
    bool changeFolder;
    std::u16string folder, name;
};

class SplitTargetPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SplitTargetPathTest, FolderAndName) {
    const PathCase& c = GetParam();
    const keelwin::TargetLocation where = SplitTargetPath(c.path);
    EXPECT_EQ(where.changeFolder, c.changeFolder);
    EXPECT_EQ(where.folder, c.folder);
    EXPECT_EQ(where.name, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitTargetPathTest,
    ::testing::Values(
        PathCase{u"D:\\data\\report.pdf", true, u"D:\\data", u"report.pdf"},
        PathCase{u"D:\\data\\Vesk2_report_pdf", true, u"D:\\data", u"Vesk2_report_pdf"},
        PathCase{u"report.pdf", false, u"", u"report.pdf"},
        // Only a backslash counts as separator.
        PathCase{u"D:/data/report.pdf", false, u"", u"D:/data/report.pdf"},
        PathCase{u"\\report.pdf", false, u"", u"\\report.pdf"},
        PathCase{u"D:\\data\\", true, u"D:\\data", u""},
        // A target in a drive's root runs the tool in that root, not in the
        // drive's current folder.
        PathCase{u"D:\\report.pdf", true, u"D:\\", u"report.pdf"},
        PathCase{u"c:\\Vesk1_a_b", true, u"c:\\", u"Vesk1_a_b"},
        PathCase{u"\\\\server\\share\\report.pdf", true, u"\\\\server\\share", u"report.pdf"},
        PathCase{u"1:\\report.pdf", true, u"1:", u"report.pdf"},
        PathCase{u"D:\\a b\\\u00e4\u65e5.pdf", true, u"D:\\a b", u"\u00e4\u65e5.pdf"},
        PathCase{u"", false, u"", u""}));

TEST(StatusTextOf, TakesWhatFollowsTheFirstTab) {
    EXPECT_EQ(StatusTextOf(u"2026/12/15 17:21:09 \tGreat!\n"), u"Great!\n");
    // A chunk with several entries: from the first message to the chunk's end.
    EXPECT_EQ(StatusTextOf(u"H1 \tone\nH2 \ttwo\n"), u"one\nH2 \ttwo\n");
    EXPECT_EQ(StatusTextOf(u"no tab at all\n"), u"no tab at all\n");
    EXPECT_EQ(StatusTextOf(u""), u"");
    EXPECT_EQ(StatusTextOf(u"\t"), u"");
}

// UTF-8 and UTF-16 of the same text, each as the compiler encodes it.
const std::u8string kUtf8Text = u8"Vesk1_Gr\u00f6\u00dfe-\u65e5\u672c-\U0001F512_pdf \u20ac\t\u00e9\n";
const std::u16string kUtf16Text = u"Vesk1_Gr\u00f6\u00dfe-\u65e5\u672c-\U0001F512_pdf \u20ac\t\u00e9\n";

TEST(Utf8ChunkDecoder, DecodesAWholeChunk) {
    Utf8ChunkDecoder decoder;
    EXPECT_EQ(decoder.Decode(bytesOf(kUtf8Text)), kUtf16Text);
    EXPECT_EQ(decoder.Pending(), 0u);
}

TEST(Utf8ChunkDecoder, CarriesACutSequenceOverToTheNextChunk) {
    const std::string bytes = bytesOf(kUtf8Text);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        Utf8ChunkDecoder decoder;
        std::u16string text = decoder.Decode(bytes.substr(0, cut));
        text += decoder.Decode(bytes.substr(cut));
        EXPECT_EQ(text, kUtf16Text);
        EXPECT_EQ(decoder.Pending(), 0u);
    }
}

TEST(Utf8ChunkDecoder, SurvivesOneByteChunks) {
    Utf8ChunkDecoder decoder;
    std::u16string text;
    for (char b : bytesOf(kUtf8Text)) text += decoder.Decode(std::string(1, b));
    EXPECT_EQ(text, kUtf16Text);
}

TEST(Utf8ChunkDecoder, HoldsBackOnlyTheIncompleteTail) {
    Utf8ChunkDecoder decoder;
    // "a", then the first two of the three bytes of U+65E5.
    EXPECT_EQ(decoder.Decode("a\xE6\x97"), u"a");
    EXPECT_EQ(decoder.Pending(), 2u);
    EXPECT_EQ(decoder.Decode("\xA5z"), u"\u65e5z");
}

struct InvalidCase {
    std::string bytes;
    std::u16string text;
};

class Utf8InvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(Utf8InvalidTest, BecomesReplacementCharacters) {
    Utf8ChunkDecoder decoder;
    EXPECT_EQ(decoder.Decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8InvalidTest,
    ::testing::Values(
        InvalidCase{"a\x80z", u"a\uFFFDz"},                  // lone continuation byte
        InvalidCase{"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong form of '/'
        InvalidCase{"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},   // overlong three-byte form
        InvalidCase{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // a surrogate
        InvalidCase{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        InvalidCase{"\xE6\x97z", u"\uFFFDz"},                 // sequence broken off inside a chunk
        InvalidCase{"\xFF\xFE", u"\uFFFD\uFFFD"},
        InvalidCase{"\xF0\x9F\x94\x92", u"\U0001F512"}));     // (valid) four bytes, one surrogate pair

TEST(Utf8ChunkDecoder, AZeroByteEndsTheChunksText) {
    Utf8ChunkDecoder decoder;
    EXPECT_EQ(decoder.Decode(std::string("ab\0cd", 5)), u"ab");
    // A sequence cut by the zero byte is not carried over.
    EXPECT_EQ(decoder.Decode(std::string("x\xE6\x97\0\xA5", 5)), u"x\uFFFD");
    EXPECT_EQ(decoder.Pending(), 0u);
    EXPECT_EQ(decoder.Decode("\xA5"), u"\uFFFD");
}

TEST(ChunkRelay, AppendsEachStatusTextAndALineEndToTheLog) {
    keelwin::ChunkRelay relay;
    {
        const auto shown = relay.Take("2026/12/15 17:21:09 \tCreated Share Folder 1 successfully: Vesk1_a_pdf\n");
        EXPECT_EQ(shown.status, u"Created Share Folder 1 successfully: Vesk1_a_pdf\n");
        EXPECT_EQ(shown.log, u"Created Share Folder 1 successfully: Vesk1_a_pdf\n\r\n");
    }
    {
        const auto shown = relay.Take("NOTE without a tab");
        EXPECT_EQ(shown.status, u"NOTE without a tab");
        EXPECT_EQ(shown.log, u"Created Share Folder 1 successfully: Vesk1_a_pdf\n\r\nNOTE without a tab\r\n");
    }
}

TEST(ChunkRelay, ANameCutAcrossTwoReadsShowsWhole) {
    const std::string entry = "2026/12/15 17:21:09 \tReading the original file " + bytesOf(u8"\u65e5\u672c.pdf") + "\n";
    const std::size_t cut = entry.find('\xE6') + 1;  // inside the first character of the name
    keelwin::ChunkRelay relay;
    const auto first = relay.Take(std::string_view(entry).substr(0, cut));
    EXPECT_EQ(first.status, u"Reading the original file ");
    const auto second = relay.Take(std::string_view(entry).substr(cut));
    EXPECT_EQ(second.status, u"\u65e5\u672c.pdf\n");
    EXPECT_EQ(second.log, u"Reading the original file \r\n\u65e5\u672c.pdf\n\r\n");
}

// A progress control as documented: range 0 to 100, step 10; a step past
// the top starts again from the bottom. It records the messages it gets.
class FakeProgressControl {
public:
    void StepIt() {
        messages.push_back("step");
        pos += 10;
        if (pos > 100) pos -= 100;
    }
    int GetPos() {
        messages.push_back("get");
        return pos;
    }
    void SetPos(int p) {
        messages.push_back("set " + std::to_string(p));
        pos = p;
    }
    int pos = 0;
    std::vector<std::string> messages;
};

TEST(StepProgress, ClimbsOneStepPerChunkAndStartsAgainAtTheTop) {
    FakeProgressControl bar;
    std::vector<int> seen;
    for (int chunk = 1; chunk <= 23; ++chunk) {
        keelwin::StepProgress(bar);
        seen.push_back(bar.pos);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0,
                                      10, 20, 30}));
}

TEST(StepProgress, TheTenthChunkReachesTheTopAndIsSetBackAtOnce) {
    FakeProgressControl bar;
    for (int chunk = 1; chunk <= 9; ++chunk) keelwin::StepProgress(bar);
    bar.messages.clear();
    keelwin::StepProgress(bar);
    EXPECT_EQ(bar.messages, (std::vector<std::string>{"step", "get", "set 0"}));
    bar.messages.clear();
    keelwin::StepProgress(bar);
    EXPECT_EQ(bar.messages, (std::vector<std::string>{"step", "get"}));
}

}  // namespace

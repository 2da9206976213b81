// The tool runner's decisions: where the tool runs, what the status line and
// the log show of the tool's output, however it is cut into reads, how its
// progress reports are read, how the bar moves.
#include "logic/RunnerLogic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using keelwin::SplitTargetPath;
using keelwin::MessageOf;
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

TEST(MessageOf, TakesWhatFollowsTheFirstTab) {
    EXPECT_EQ(MessageOf(u"2026/12/15 17:21:09 \tGreat!"), u"Great!");
    // Only the first TAB ends the header.
    EXPECT_EQ(MessageOf(u"H1 \tone\ttwo"), u"one\ttwo");
    // A line without a TAB is its own message: the header line of an entry
    // whose message begins with a line feed, or a label without a TAB.
    EXPECT_EQ(MessageOf(u"2026/12/15 17:21:09 "), u"2026/12/15 17:21:09 ");
    EXPECT_EQ(MessageOf(u"Split error  disk full"), u"Split error  disk full");
    EXPECT_EQ(MessageOf(u""), u"");
    EXPECT_EQ(MessageOf(u"\t"), u"");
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

TEST(Utf8ChunkDecoder, AZeroByteBecomesAReplacementCharacterAndNothingAfterItIsLost) {
    Utf8ChunkDecoder decoder;
    EXPECT_EQ(decoder.Decode(std::string("ab\0cd", 5)), u"ab\uFFFDcd");
    // A sequence broken off by a zero byte is one invalid part.
    EXPECT_EQ(decoder.Decode(std::string("x\xE6\x97\0\xA5", 5)), u"x\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(decoder.Pending(), 0u);
}

TEST(Utf8ChunkDecoder, FlushTurnsAnUnfinishedSequenceIntoOneReplacementCharacter) {
    Utf8ChunkDecoder decoder;
    EXPECT_EQ(decoder.Decode("z\xF0\x9F\x94"), u"z");
    EXPECT_EQ(decoder.Flush(), u"\uFFFD");
    EXPECT_EQ(decoder.Pending(), 0u);
    EXPECT_EQ(decoder.Flush(), u"");
    EXPECT_EQ(decoder.Decode("a"), u"a");
}

// A share tool log in the forms the tool writes (entries of a restore with a
// name outside ASCII, and an entry whose message begins with a line feed:
// its header stands alone on a line, its label follows without one), and
// what the log box shows of it.
const std::string kToolLog = bytesOf(
    u8"2026/12/15 17:21:09 \tCould not read Key Share 1 from disk: Vesk1_Gr\u00f6\u00dfe_pdf/S110_Gr\u00f6\u00dfe.pdf\n"
    u8"2026/12/15 17:21:09 \tRead Key Share 2 from disk successfully: Vesk2_Gr\u00f6\u00dfe_pdf/S210_Gr\u00f6\u00dfe.pdf\n"
    u8"2026/12/15 17:21:10 \tCombined File Share 2 and File Share 3 successfully\n"
    u8"2026/12/15 17:21:10 \n"
    u8"Split error  disk full\n"
    u8"2026/12/15 17:21:11 \tRe-created the original file successfully: Gr\u00f6\u00dfe.pdf\n"
    u8"2026/12/15 17:21:11 \tGreat!\n");
const std::u16string kShownLog =
    u"Could not read Key Share 1 from disk: Vesk1_Gr\u00f6\u00dfe_pdf/S110_Gr\u00f6\u00dfe.pdf\r\n"
    u"Read Key Share 2 from disk successfully: Vesk2_Gr\u00f6\u00dfe_pdf/S210_Gr\u00f6\u00dfe.pdf\r\n"
    u"Combined File Share 2 and File Share 3 successfully\r\n"
    u"2026/12/15 17:21:10 \r\n"
    u"Split error  disk full\r\n"
    u"Re-created the original file successfully: Gr\u00f6\u00dfe.pdf\r\n"
    u"Great!\r\n";

// The messages of the lines that end within the first n bytes of the log.
std::vector<std::u16string> messagesWithin(std::size_t n) {
    std::vector<std::u16string> messages;
    std::u16string_view rest = kShownLog;
    for (std::size_t feed = kToolLog.find('\n'); feed != std::string::npos && feed < n;
         feed = kToolLog.find('\n', feed + 1)) {
        const std::size_t end = rest.find(u"\r\n");
        messages.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    return messages;
}

TEST(LineRelay, ShowsEveryLinesMessageOnceHoweverTheOutputIsCutInTwo) {
    for (std::size_t cut = 0; cut <= kToolLog.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        keelwin::LineRelay relay;
        std::u16string log = relay.Take(std::string_view(kToolLog).substr(0, cut));
        const auto before = messagesWithin(cut);
        EXPECT_EQ(relay.Lines(), before.size());
        if (!before.empty()) {
            EXPECT_EQ(relay.Latest(), before.back());
        }
        log += relay.Take(std::string_view(kToolLog).substr(cut));
        log += relay.Finish();
        EXPECT_EQ(log, kShownLog);
        EXPECT_EQ(relay.Latest(), u"Great!");
        EXPECT_EQ(relay.Lines(), 7u);
    }
}

TEST(LineRelay, OneByteReadsShowTheSameLog) {
    keelwin::LineRelay relay;
    std::u16string log;
    for (std::size_t i = 0; i < kToolLog.size(); ++i) {
        const std::u16string grown = relay.Take(std::string_view(kToolLog).substr(i, 1));
        // Only a line feed completes a line.
        EXPECT_EQ(grown.empty(), kToolLog[i] != '\n') << "byte " << i;
        log += grown;
    }
    EXPECT_EQ(log, kShownLog);
}

TEST(LineRelay, AReadOfSeveralLinesShowsEachAndTheLatestInTheStatusLine) {
    keelwin::LineRelay relay;
    EXPECT_FALSE(relay.HasLatest());
    EXPECT_EQ(relay.Take("H1 \tone\nH2 \ttwo\nH3 \tthr"), u"one\r\ntwo\r\n");
    EXPECT_TRUE(relay.HasLatest());
    EXPECT_EQ(relay.Latest(), u"two");
    // The header and the text before the next TAB are not lost to the cut.
    EXPECT_EQ(relay.Take("ee\tand more\n"), u"three\tand more\r\n");
    EXPECT_EQ(relay.Latest(), u"three\tand more");
}

TEST(LineRelay, ACarriageReturnBeforeTheLineFeedBelongsToTheLineEnd) {
    keelwin::LineRelay relay;
    EXPECT_EQ(relay.Take("H \tone\r"), u"");
    EXPECT_EQ(relay.Take("\nH \ttwo\rx\n"), u"one\r\ntwo\rx\r\n");
}

TEST(LineRelay, AnEmptyLineIsALineWithAnEmptyMessage) {
    keelwin::LineRelay relay;
    EXPECT_EQ(relay.Take("\n\n"), u"\r\n\r\n");
    EXPECT_EQ(relay.Lines(), 2u);
    EXPECT_EQ(relay.Latest(), u"");
}

TEST(LineRelay, TheEndOfTheOutputCompletesAnUnfinishedLine) {
    keelwin::LineRelay relay;
    EXPECT_EQ(relay.Take("H \tlast words\xE6\x97"), u"");
    EXPECT_EQ(relay.Finish(), u"last words\uFFFD\r\n");
    EXPECT_EQ(relay.Latest(), u"last words\uFFFD");
    // Nothing is left to finish.
    EXPECT_EQ(relay.Finish(), u"");
    EXPECT_EQ(relay.Lines(), 1u);
}

TEST(LineRelay, ANameCutAcrossTwoReadsShowsWhole) {
    const std::string entry = "2026/12/15 17:21:09 \tReading the original file " + bytesOf(u8"\u65e5\u672c.pdf") + "\n";
    const std::size_t cut = entry.find('\xE6') + 1;  // inside the first character of the name
    keelwin::LineRelay relay;
    EXPECT_EQ(relay.Take(std::string_view(entry).substr(0, cut)), u"");
    EXPECT_EQ(relay.Take(std::string_view(entry).substr(cut)), u"Reading the original file \u65e5\u672c.pdf\r\n");
}

// The progress channel as the share tool writes it: each report in per mille
// and a line feed.
std::string reportsOf(const std::vector<int>& permille) {
    std::string out;
    for (int p : permille) out += std::to_string(p) + "\n";
    return out;
}

TEST(ProgressReader, GivesTheHighestCompleteReportOfEachRead) {
    keelwin::ProgressReader reader;
    EXPECT_EQ(reader.Latest(), -1);
    EXPECT_EQ(reader.Take("0\n12\n125\n"), 125);
    // An unfinished report waits for its line feed.
    EXPECT_EQ(reader.Take("25"), std::nullopt);
    EXPECT_EQ(reader.Take("0\n3"), 250);
    EXPECT_EQ(reader.Take("00\n"), 300);
    EXPECT_EQ(reader.Take("1000\n"), 1000);
    EXPECT_EQ(reader.Latest(), 1000);
}

TEST(ProgressReader, AStandInToolCutAtEveryByteReadsTheSameRun) {
    const std::vector<int> run = {0, 4, 4, 37, 120, 499, 500, 730, 999, 1000};
    const std::string channel = reportsOf(run);
    for (std::size_t cut = 0; cut <= channel.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        keelwin::ProgressReader reader;
        const auto first = reader.Take(std::string_view(channel).substr(0, cut));
        const auto second = reader.Take(std::string_view(channel).substr(cut));
        EXPECT_EQ(reader.Latest(), 1000);
        // The read that completes the last report gives it, and only that one.
        const auto& completing = cut == channel.size() ? first : second;
        const auto& other = cut == channel.size() ? second : first;
        EXPECT_EQ(completing, std::optional<int>(1000));
        EXPECT_NE(other, std::optional<int>(1000));
    }
}

struct ReportCase {
    const char* what;
    std::string channel;
    int latest;
};

class ProgressReaderReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ProgressReaderReports, PassesOverWhatIsNoReport) {
    keelwin::ProgressReader reader;
    reader.Take(GetParam().channel);
    EXPECT_EQ(reader.Latest(), GetParam().latest) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ProgressReaderReports,
    ::testing::Values(ReportCase{"the bar never moves back", "500\n400\n", 500},
                      ReportCase{"above the whole run", "300\n1001\n", 300},
                      ReportCase{"far too many digits", "300\n99999999999999999999\n", 300},
                      ReportCase{"leading zeros", "0042\n", 42},
                      ReportCase{"a sign", "10\n+20\n-30\n", 10},
                      ReportCase{"a blank or other bytes", "10\n2 0\n\n2x\n20\r\n", 10},
                      ReportCase{"an empty report", "\n\n", -1},
                      ReportCase{"a bad report spoils only its own line", "x\n700\n", 700},
                      ReportCase{"no line feed yet", "900", -1}));

TEST(StatusText, PutsTheShareDoneBeforeTheMessage) {
    EXPECT_EQ(keelwin::StatusText(u"Reading the original file a.pdf", std::nullopt), u"Reading the original file a.pdf");
    EXPECT_EQ(keelwin::StatusText(u"Reading the original file a.pdf", 42), u"42%  Reading the original file a.pdf");
    EXPECT_EQ(keelwin::StatusText(u"", 7), u"7%");
    EXPECT_EQ(keelwin::StatusText(u"Great!", 100), u"100%  Great!");
}

}  // namespace

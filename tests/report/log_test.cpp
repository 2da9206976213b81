// The logger: entry form, the three kinds of message, the line-feed rule.
#include "report/log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Recorder {
    std::vector<std::string> entries;
    int exitCode = -1;
    tlog::Logger logger() {
        return tlog::Logger([this](std::string_view e) { entries.emplace_back(e); },
                            [] { return tlog::CalendarStamp{2019, 11, 28, 9, 41, 7}; },
                            [this](int code) {
                                exitCode = code;
                                throw code;
                            });
    }
};

TEST(Log, HeaderIsTwentyCharactersOfLocalTime) {
    EXPECT_EQ(tlog::header({2019, 11, 28, 9, 41, 7}), "2019/11/28 09:41:07 ");
    EXPECT_EQ(tlog::header({2026, 1, 2, 0, 5, 9}), "2026/01/02 00:05:09 ");
    EXPECT_EQ(tlog::header({2026, 12, 31, 23, 59, 59}).size(), 20u);
}

TEST(Log, EntriesOfEachKind) {
    Recorder r;
    auto log = r.logger();
    const Error e{"no such file"};
    log.printf("\tGreat!");
    log.printf("\tRead %s share %d: %x", {"key", 3, ConstByteSpan(Bytes{0x00, 0xAB, 0x7F})});
    log.joined("\tFolder creation failure: ", e);
    log.joined("\nSplit error ", e);
    log.printf("\tKey Share 3: %s\n", {"Vesk3_a/S310_a"});
    log.printf("100%% done");
    const std::vector<std::string> expected = {
        "2019/11/28 09:41:07 \tGreat!\n",
        "2019/11/28 09:41:07 \tRead key share 3: 00ab7f\n",
        "2019/11/28 09:41:07 \tFolder creation failure:  no such file\n",
        "2019/11/28 09:41:07 \nSplit error  no such file\n",
        "2019/11/28 09:41:07 \tKey Share 3: Vesk3_a/S310_a\n",
        "2019/11/28 09:41:07 100% done\n",
    };
    EXPECT_EQ(r.entries, expected);
    EXPECT_EQ(r.entries[0].size(), 28u);
}

// A name or an error text cannot make an entry of more than one line, nor a
// line without a header: control characters in the values are shown escaped;
// the format's own line feeds and TABs stay.
TEST(Log, ControlCharactersInValuesAreShownEscaped) {
    Recorder r;
    auto log = r.logger();
    const std::string forged = "x\n\tSuccessfully verified all combinations";
    log.printf("\tReading the original file %s", {forged});
    log.printf("\tKey Share 3: %s\n", {std::string("a\x7f\x01\r\0b", 6)});
    log.joined("\tReadFile failure: ", Error{"line one\r\nline two"});
    log.printf("\tPlain: %s", {"r\u00e9sum\u00e9 \\x0a stays as it is"});
    const std::vector<std::string> expected = {
        "2019/11/28 09:41:07 \tReading the original file x\\x0a\\x09Successfully verified all combinations\n",
        "2019/11/28 09:41:07 \tKey Share 3: a\\x7f\\x01\\x0d\\x00b\n",
        "2019/11/28 09:41:07 \tReadFile failure:  line one\\x0d\\x0aline two\n",
        "2019/11/28 09:41:07 \tPlain: r\u00e9sum\u00e9 \\x0a stays as it is\n",
    };
    EXPECT_EQ(r.entries, expected);
    EXPECT_THROW(log.fatal(Error{"bad\nname"}), int);
    EXPECT_EQ(r.entries.back(), "2019/11/28 09:41:07 bad\\x0aname\n");
}

TEST(Log, FatalWritesTheErrorAloneAndExitsWithOne) {
    Recorder r;
    auto log = r.logger();
    EXPECT_THROW(log.fatal(Error{"all parts must be the same length"}), int);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0], "2019/11/28 09:41:07 all parts must be the same length\n");
}

TEST(Log, EntriesFromManyThreadsNeverInterleave) {
    std::vector<std::string> got;
    std::mutex m;
    tlog::Logger log(
        [&](std::string_view e) {
            // The sink itself is not locked: the logger must hand it one whole
            // entry at a time.
            std::string copy(e);
            std::lock_guard g(m);
            got.push_back(copy);
        },
        [] { return tlog::CalendarStamp{2020, 1, 1, 0, 0, 0}; }, [](int) {});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) log.printf("\tthread %d entry %d", {t, i});
        });
    for (auto& t : threads) t.join();
    ASSERT_EQ(got.size(), 800u);
    for (const auto& e : got) {
        EXPECT_EQ(e.substr(0, 20), "2020/01/01 00:00:00 ");
        EXPECT_EQ(e.find('\n'), e.size() - 1);
    }
}

}  // namespace

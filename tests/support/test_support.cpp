#include "test_support.h"
#include "platform.h"

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>

namespace testing_support {

ScratchDir::ScratchDir() : previous_(fs::current_path()) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    path_ = previous_ / ("scratch-" + name + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    fs::current_path(previous_);
    std::error_code ec;
    // Read-only files made by a test must not keep the folder alive.
    for (auto& e : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

CapturedLog::CapturedLog() : entries_(std::make_shared<std::vector<std::string>>()) {
    auto sink = entries_;
    tlog::setTool(tlog::Logger([sink](std::string_view e) { sink->emplace_back(e); },
                               [] {
                                   auto t = platform::localTime();
                                   return tlog::CalendarStamp{t.year, t.month, t.day, t.hour, t.minute, t.second};
                               },
                               [](int code) { throw FatalExit{code}; }));
}

CapturedLog::~CapturedLog() {
    tlog::setTool(tlog::Logger([](std::string_view e) { platform::writeStdout(e); },
                               [] { return tlog::CalendarStamp{2000, 1, 1, 0, 0, 0}; },
                               [](int code) { platform::exitProcess(code); }));
}

std::vector<std::string> CapturedLog::messages() const {
    std::vector<std::string> out;
    for (const auto& e : *entries_) out.push_back(e.size() >= 20 ? e.substr(20) : e);
    return out;
}

void writeFile(const fs::path& p, ConstByteSpan data) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f) ADD_FAILURE() << "could not write " << p;
}

void writeFile(const fs::path& p, std::string_view text) { writeFile(p, asBytes(text)); }

Bytes readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) {
        ADD_FAILURE() << "could not read " << p;
        return {};
    }
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

Bytes pseudoRandomBytes(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    Bytes out(n);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v = g();
        std::memcpy(out.data() + i, &v, 8);
    }
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(g());
    return out;
}

std::uint64_t testSeed() {
    std::uint64_t seed;
    if (const char* s = std::getenv("TESSARON_SEED"); s && *s)
        seed = std::strtoull(s, nullptr, 0);
    else
        seed = std::random_device{}();
    std::printf("[ seed     ] TESSARON_SEED=%llu\n", static_cast<unsigned long long>(seed));
    return seed;
}

}  // namespace testing_support

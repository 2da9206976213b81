#include "test_support.h"
#include "platform/fault.h"
#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>

namespace test_support {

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

CapturedLog::CapturedLog() : entries_(std::make_shared<std::vector<std::string>>()), previous_(tlog::tool()) {
    auto sink = entries_;
    tlog::setTool(tlog::Logger([sink](std::string_view e) { sink->emplace_back(e); },
                               [] {
                                   auto t = platform::localTime();
                                   return tlog::CalendarStamp{t.year, t.month, t.day, t.hour, t.minute, t.second};
                               },
                               [](int code) { throw FatalExit{code}; }));
}

CapturedLog::~CapturedLog() { tlog::setTool(previous_); }

std::vector<std::string> CapturedLog::messages() const {
    std::vector<std::string> out;
    for (const auto& e : *entries_) out.push_back(e.size() >= 20 ? e.substr(20) : e);
    return out;
}

fs::path sourcePath(std::string_view relative) {
    const char* dir = std::getenv("TESSARON_SOURCE_DIR");
    if (!dir || !*dir) {
        ADD_FAILURE() << "TESSARON_SOURCE_DIR is not set (ctest sets it to the source tree)";
        return u8path(relative);
    }
    std::string root = dir;
#ifdef _WIN32
    // Under Wine the variable holds the Unix path; Wine's drive Z: is the
    // Unix root, whatever drive the test's folder is on.
    if (root.front() == '/') root = "Z:" + root;
#endif
    return u8path(root) / u8path(relative);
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

void flipByte(const fs::path& p, std::uint64_t at) {
    Bytes b = readFile(p);
    ASSERT_LT(at, b.size());
    b[static_cast<std::size_t>(at)] ^= 0x5A;
    writeFile(p, b);
}

void truncateTo(const fs::path& p, std::size_t n) {
    Bytes b = readFile(p);
    b.resize(n);
    writeFile(p, b);
}

void setLastByte(const fs::path& p, std::uint8_t v) {
    Bytes b = readFile(p);
    ASSERT_FALSE(b.empty());
    b.back() = v;
    writeFile(p, b);
}

void appendBytes(const fs::path& p, std::string_view extra) {
    Bytes b = readFile(p);
    b.insert(b.end(), extra.begin(), extra.end());
    writeFile(p, b);
}

void replaceWithFolder(const fs::path& p) {
    fs::remove(p);
    fs::create_directories(p / "inside");
}

Tree tree(const fs::path& root) {
    Tree t;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (e.is_directory()) {
            t.insert_or_assign(rel, std::string(1, '/'));
        } else {
            const Bytes b = readFile(e.path());
            t.insert_or_assign(rel, std::string(b.begin(), b.end()));
        }
    }
    return t;
}

std::vector<std::string> leftoverTemporaries(const fs::path& root) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().find(".part-") != std::string::npos) out.push_back(e.path().string());
    return out;
}

platform::FaultInjector failOn(platform::Op op, std::string pathPrefix, std::string text) {
    return [op, pathPrefix, text](platform::Op o, std::string_view path) -> std::optional<Error> {
        if (o == op && path.substr(0, pathPrefix.size()) == pathPrefix) return Error{text};
        return std::nullopt;
    };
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

void copyOver(const fs::path& from, const fs::path& to) {
    fs::remove(to);
    fs::copy_file(from, to);
}

platform::DeviceView losesWrites(std::string path, std::uint64_t from) {
    return [=](std::string_view p, std::uint64_t offset, std::span<std::uint8_t> data) {
        if (p != path) return;
        for (std::size_t i = 0; i < data.size(); ++i)
            if (offset + i >= from) data[i] = 0;
    };
}

}  // namespace test_support

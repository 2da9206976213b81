#include "share_fixture.h"
#include "entry/entry.h"
#include "platform/files.h"
#include "stages/stages.h"
#include "core/shamir.h"
#include "shareset/key_record.h"

#include <algorithm>

namespace fixture {

using test_support::readFile;
using test_support::u8path;

Messages splitFile(const std::string& fileName, const Bytes& content) {
    test_support::writeFile(u8path(fileName), content);
    test_support::CapturedLog log;
    const auto set = share_set::ShareSet::ofFile(fileName);
    EXPECT_TRUE(CreateShareFolders(set));
    EXPECT_TRUE(SplitFile(set));
    return log.messages();
}

Messages expectedSplit(const std::string& f, const crypto::Digest& plainHash, const crypto::Digest& encryptedHash) {
    return {
        "\tCreated Share Folder 1 successfully: " + folder(1, f) + "\n",
        "\tCreated Share Folder 2 successfully: " + folder(2, f) + "\n",
        "\tCreated Share Folder 3 successfully: " + folder(3, f) + "\n",
        "\tGreat!\n",
        "\tReading the original file " + f + "\n",
        "\tThe original file's hash is: " + toHex(plainHash) + "\n",
        "\tCreated a 256-bit random AES key\n",
        "\tInitialized the AES 256-bit cipher successfully\n",
        "\tCreated a 96-bit random nonce\n",
        "\tEncrypted the original file in memory\n",
        "\tDecrypted the file in memory successfully\n",
        "\tVerified that the decrypted file is identical to the original file\n",
        "\tEncrypted file's hash is: " + toHex(encryptedHash) + "\n",
        "\tSplitted the encrypted file into 3 shares in memory successfully\n",
        "\tCombined 3 shares in memory successfully\n",
        "\tVerified that the combined file is identical to the encrypted file\n",
        "\tFile Share 1 written to disk successfully: " + filePath(1, f) + "\n",
        "\tFile Share 2 written to disk successfully: " + filePath(2, f) + "\n",
        "\tFile Share 3 to written disk successfully: " + filePath(3, f) + "\n",
        "\tAdded some random bytes to the secret key\n",
        "\tSplitted the secret key into 3 shares in memory successfully\n",
        "\tCombined 3 shares in memory successfully\n",
        "\tVerified that the combined secret is identical to the original one\n",
        "\tSecret Share 1 written to disk successfully: " + keyPath(1, f) + "\n",
        "\tSecret Share 2 written to disk successfully: " + keyPath(2, f) + "\n",
        "\tSecret Share 3 written to disk successfully: " + keyPath(3, f) + "\n",
        "\tThe File and the Secret Key are splitted into 3 shares successfully\n",
        "\tGreat!\n",
    };
}

Messages expectedVerify(const std::string& f, const crypto::Digest& plainHash, const crypto::Digest& encryptedHash) {
    Messages m;
    for (int n = 1; n <= fixture::kShares; ++n) m.push_back("\tRead Key Share " + std::to_string(n) + " from disk successfully\n");
    for (int n = 1; n <= fixture::kShares; ++n) m.push_back("\tRead File Share " + std::to_string(n) + " from disk successfully\n");
    const char* pairs[] = {"1 and ", "2 and ", "3 and "};
    const char* seconds[] = {"2", "3", "1"};
    for (int kp = 0; kp < fixture::kPairCount; ++kp) {
        m.push_back(std::string("\tCombined Key Share ") + pairs[kp] + "Key Share " + seconds[kp] + " successfully\n");
        m.push_back("\tOriginal File's hash: " + toHex(plainHash) + "\n");
        m.push_back("\tEncrypted File's hash: " + toHex(encryptedHash) + "\n");
        for (int fp = 0; fp < fixture::kPairCount; ++fp) {
            m.push_back(std::string("\tCombined File Share ") + pairs[fp] + "File Share " + seconds[fp] + " successfully\n");
            m.push_back("\tCombined File's (Encrypted one) hash: " + toHex(encryptedHash) + "\n");
            m.push_back("\tDecrypted file in memory successfully\n");
            m.push_back("\tCombined File's (Decrypted one) hash: " + toHex(plainHash) + "\n");
            m.push_back("\tVerified that Original File can be re-created using 2 shares\n");
            m.push_back("\tGreat!\n");
        }
    }
    m.push_back("\tList of files created:\n");
    for (int n = 1; n <= fixture::kShares; ++n) m.push_back("\tKey Share " + std::to_string(n) + ": " + keyPath(n, f) + "\n");
    for (int n = 1; n <= fixture::kShares; ++n) m.push_back("\tFile Share " + std::to_string(n) + ": " + filePath(n, f) + "\n");
    m.push_back("\tSuccessfully verified all combinations to re-generate the original file\n");
    m.push_back("\tGreat!\n");
    // "Key Share 3" and "File Share 3" end in a line feed of their own: the
    // logger adds no second one, so they look like every other entry.
    return m;
}

std::optional<Bytes> restoreIndependently(const std::string& f, int a, int b, int c, int d) {
    auto record = shamir::Combine({readFile(u8path(keyPath(a, f))), readFile(u8path(keyPath(b, f)))});
    auto sealed = shamir::Combine({readFile(u8path(filePath(c, f))), readFile(u8path(filePath(d, f)))});
    if (!record || !sealed || record->size() != share_set::record::kSize) return std::nullopt;
    const ConstByteSpan r(*record);
    const crypto::Digest encHash = crypto::sha256(*sealed);
    if (!std::equal(encHash.begin(), encHash.end(), r.begin() + 76)) return std::nullopt;
    auto plain = crypto::open(r.subspan(0, 32), r.subspan(32, 12), *sealed);
    if (!plain) return std::nullopt;
    const crypto::Digest plainHash = crypto::sha256(*plain);
    if (!std::equal(plainHash.begin(), plainHash.end(), r.begin() + 44)) return std::nullopt;
    return Bytes(plain->begin(), plain->end());
}

crypto::Digest encryptedHashOf(const std::string& f) {
    auto sealed = shamir::Combine({readFile(u8path(filePath(1, f))), readFile(u8path(filePath(2, f)))});
    EXPECT_TRUE(sealed);
    return sealed ? crypto::sha256(*sealed) : crypto::Digest{};
}

std::size_t ToolRun::count(const std::string& message) const {
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
}

ToolRun runTool(const std::string& operation, const std::string& target, std::function<void()> betweenSplitAndVerify,
                const std::map<std::string, std::string>& extraEnv) {
    test_support::CapturedLog log;
    entry::RunContext ctx;
    ctx.stages = entry::toolStages();
    ctx.stages.SplitFile = [&](const share_set::ShareSet& set) {
        const bool ok = SplitFile(set);
        if (ok && betweenSplitAndVerify) betweenSplitAndVerify();
        return ok;
    };
    ctx.getEnv = [&](const char* name) -> std::string {
        if (std::string(name) == "VESKOPERATION") return operation;
        if (std::string(name) == "VESKFILELIST") return target;
        auto it = extraEnv.find(name);
        return it == extraEnv.end() ? std::string() : it->second;
    };
    ctx.pathListSeparator = platform::pathListSeparator();
    ctx.pause = [](unsigned) {};
    ToolRun r;
    try {
        r.exitCode = entry::run(ctx);
    } catch (const test_support::FatalExit& e) {
        r.exitCode = e.code;
    }
    r.messages = withoutLineFeeds(log.messages());
    for (const std::string& entry : log.entries()) r.output += entry;
    return r;
}

std::string dump(const ToolRun& r) {
    std::string s = "exit code " + std::to_string(r.exitCode) + ", entries:";
    for (const auto& m : r.messages) s += "  [" + m + "]";
    return s;
}

void expectInOrder(const ToolRun& r, const std::vector<std::string>& expected) {
    auto it = r.messages.begin();
    for (const auto& e : expected) {
        it = std::find(it, r.messages.end(), e);
        ASSERT_NE(it, r.messages.end()) << "missing or out of order: [" << e << "] " << dump(r);
        ++it;
    }
}

Messages withoutLineFeeds(Messages m) {
    for (std::string& s : m)
        if (!s.empty() && s.back() == '\n') s.pop_back();
    return m;
}

Messages fullSplit(const std::string& fileName) {
    Messages m = expectedSplit(fileName, {}, {});
    Messages v = expectedVerify(fileName, {}, {});
    m.insert(m.end(), v.begin(), v.end());
    return withoutLineFeeds(std::move(m));
}

void expectSameStepsAs(const Messages& got, const Messages& want, std::size_t count) {
    ASSERT_LE(count, got.size());
    ASSERT_LE(count, want.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view w = want[i];
        const std::size_t value = w.find(": ");
        const std::size_t cut = value == std::string_view::npos ? w.size() : value + 2;
        EXPECT_EQ(std::string_view(got[i]).substr(0, cut), w.substr(0, cut)) << "entry " << i;
    }
}

std::vector<std::string> sharesPresent(const std::string& fileName) {
    std::vector<std::string> out;
    for (int n = 1; n <= fixture::kShares; ++n) {
        for (char kind : {'F', 'S'}) {
            const std::string path = kind == 'F' ? filePath(n, fileName) : keyPath(n, fileName);
            if (!fs::is_regular_file(u8path(path))) continue;
            std::string tag(1, kind);
            tag += static_cast<char>('0' + n);
            out.push_back(tag);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void splitAgainInOther(const std::string& fileName, const Bytes& content, int n) {
    const auto x = [](const std::string& path) { return readFile(u8path(path)).back(); };
    const fs::path here = fs::current_path();
    for (;;) {
        fs::remove_all("other");
        fs::create_directory("other");
        fs::current_path("other");
        test_support::writeFile(u8path(fileName), content);
        const int code = runTool("SPLIT", fileName).exitCode;
        fs::current_path(here);
        ASSERT_EQ(code, 0);
        bool apart = true;
        for (int m = 1; m <= fixture::kShares; ++m) {
            if (m == n) continue;
            apart = apart && x("other/" + keyPath(n, fileName)) != x(keyPath(m, fileName)) &&
                    x("other/" + filePath(n, fileName)) != x(filePath(m, fileName));
        }
        if (apart) return;
    }
}

void shortenKeyRecords(const std::string& f) {
    for (int n = 1; n <= fixture::kShares; ++n) {
        Bytes b = readFile(keyPath(n, f));
        const std::uint8_t x = b.back();
        b.resize(60);
        b.back() = x;
        test_support::writeFile(keyPath(n, f), b);
    }
}

void copyFolder(const std::string& f, int from, int to) {
    fs::remove_all(folder(to, f));
    fs::create_directories(folder(to, f));
    fs::copy_file(keyPath(from, f), keyPath(to, f));
    fs::copy_file(filePath(from, f), filePath(to, f));
}

}  // namespace fixture

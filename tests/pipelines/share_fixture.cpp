#include "share_fixture.h"
#include "pipelines.h"
#include "shamir.h"

namespace fixture {

Messages splitFile(const std::string& fileName, const Bytes& content) {
    testing_support::writeFile(testing_support::u8path(fileName), content);
    testing_support::CapturedLog log;
    EXPECT_TRUE(CreateShareFolders(fileName));
    EXPECT_TRUE(SplitFile(fileName));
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
    for (int n = 1; n <= 3; ++n) m.push_back("\tRead Key Share " + std::to_string(n) + " from disk successfully\n");
    for (int n = 1; n <= 3; ++n) m.push_back("\tRead File Share " + std::to_string(n) + " from disk successfully\n");
    const char* pairs[] = {"1 and ", "2 and ", "3 and "};
    const char* seconds[] = {"2", "3", "1"};
    for (int kp = 0; kp < 3; ++kp) {
        m.push_back(std::string("\tCombined Key Share ") + pairs[kp] + "Key Share " + seconds[kp] + " successfully\n");
        m.push_back("\tOriginal File's hash: " + toHex(plainHash) + "\n");
        m.push_back("\tEncrypted File's hash: " + toHex(encryptedHash) + "\n");
        for (int fp = 0; fp < 3; ++fp) {
            m.push_back(std::string("\tCombined File Share ") + pairs[fp] + "File Share " + seconds[fp] + " successfully\n");
            m.push_back("\tCombined File's (Encrypted one) hash: " + toHex(encryptedHash) + "\n");
            m.push_back("\tDecrypted file in memory successfully\n");
            m.push_back("\tCombined File's (Decrypted one) hash: " + toHex(plainHash) + "\n");
            m.push_back("\tVerified that Original File can be re-created using 2 shares\n");
            m.push_back("\tGreat!\n");
        }
    }
    m.push_back("\tList of files created:\n");
    for (int n = 1; n <= 3; ++n) m.push_back("\tKey Share " + std::to_string(n) + ": " + keyPath(n, f) + "\n");
    for (int n = 1; n <= 3; ++n) m.push_back("\tFile Share " + std::to_string(n) + ": " + filePath(n, f) + "\n");
    m.push_back("\tSuccessfully verified all combinations to re-generate the original file\n");
    m.push_back("\tGreat!\n");
    // "Key Share 3" and "File Share 3" end in a line feed of their own: the
    // logger adds no second one, so they look like every other entry.
    return m;
}

std::optional<Bytes> restoreIndependently(const std::string& f, int a, int b, int c, int d) {
    using testing_support::readFile;
    auto record = shamir::Combine({readFile(testing_support::u8path(keyPath(a, f))), readFile(testing_support::u8path(keyPath(b, f)))});
    auto sealed = shamir::Combine({readFile(testing_support::u8path(filePath(c, f))), readFile(testing_support::u8path(filePath(d, f)))});
    if (!record || !sealed || record->size() != share_set::record::Size) return std::nullopt;
    const ConstByteSpan r(*record);
    const crypto::Digest encHash = crypto::sha256(*sealed);
    if (!std::equal(encHash.begin(), encHash.end(), r.begin() + 76)) return std::nullopt;
    auto plain = crypto::open(r.subspan(0, 32), r.subspan(32, 12), *sealed);
    if (!plain) return std::nullopt;
    const crypto::Digest plainHash = crypto::sha256(*plain);
    if (!std::equal(plainHash.begin(), plainHash.end(), r.begin() + 44)) return std::nullopt;
    return *plain;
}

crypto::Digest encryptedHashOf(const std::string& f) {
    using testing_support::readFile;
    auto sealed = shamir::Combine({readFile(testing_support::u8path(filePath(1, f))), readFile(testing_support::u8path(filePath(2, f)))});
    EXPECT_TRUE(sealed);
    return crypto::sha256(sealed ? *sealed : Bytes{});
}

std::vector<std::string> leftoverTemporaries(const fs::path& root) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().find(".part-") != std::string::npos) out.push_back(e.path().string());
    return out;
}

void flipByte(const fs::path& p, std::uint64_t at) {
    Bytes b = testing_support::readFile(p);
    ASSERT_LT(at, b.size());
    b[static_cast<std::size_t>(at)] ^= 0x5A;
    testing_support::writeFile(p, b);
}

}  // namespace fixture

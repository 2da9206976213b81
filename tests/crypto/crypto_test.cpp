// The crypto layer against the NIST CAVP vectors (AES-256-GCM with 96-bit
// nonces, 128-bit tags and no additional data; SHA-256), in one call and in
// pieces, natively and under Wine.
#include "crypto/crypto.h"
#include "rsp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string vectorFile(const char* relative) { return vectorsDir() + "/" + relative; }

bool gcmBlockWeUse(const RspRecord& r) {
    return r.block.count("IVlen") && r.block.at("IVlen") == "96" && r.block.at("Taglen") == "128" &&
           r.block.at("AADlen") == "0";
}

// Piece sizes GCM accepts (whole blocks but the last), chosen to be awkward.
const std::size_t kPieces[] = {16, 32, 48, 16 * 7, 16 * 33};

Bytes sealInPieces(crypto::AesGcm& c, const Bytes& plain, std::size_t piece) {
    Bytes out(plain.size());
    for (std::size_t at = 0; at < plain.size(); at += piece) {
        std::size_t n = std::min(piece, plain.size() - at);
        EXPECT_TRUE(c.encrypt(ConstByteSpan(plain).subspan(at, n), ByteSpan(out).subspan(at, n)));
    }
    auto tag = c.tag();
    EXPECT_TRUE(tag);
    out.insert(out.end(), tag->begin(), tag->end());
    return out;
}

// Opens ciphertext-then-tag in pieces of the given size, as the passes do.
Result<Bytes> openInPieces(ConstByteSpan key, ConstByteSpan nonce, const Bytes& sealed, std::size_t piece) {
    auto c = crypto::AesGcm::create(key);
    if (!c) return fail(c.error());
    if (auto s = c->start(nonce); !s) return fail(s.error());
    crypto::GcmOpener opener(*c, sealed.size());
    Bytes out(sealed.size() + piece);
    std::size_t produced = 0;
    for (std::size_t at = 0; at < sealed.size(); at += piece) {
        std::size_t n = std::min(piece, sealed.size() - at);
        auto got = opener.update(ConstByteSpan(sealed).subspan(at, n), ByteSpan(out).subspan(produced));
        if (!got) return fail(got.error());
        produced += *got;
    }
    if (sealed.empty()) (void)opener.update({}, out);
    if (auto s = opener.finish(); !s) return fail(s.error());
    out.resize(produced);
    return out;
}

TEST(CryptoVectors, GcmEncryptMatchesNist) {
    int used = 0;
    for (const RspRecord& r : readRsp(vectorFile("ciphers/AES/GCM/gcmEncryptExtIV256.rsp"))) {
        if (!gcmBlockWeUse(r)) continue;
        SCOPED_TRACE(r.where());
        const Bytes key = r.bytes("Key"), iv = r.bytes("IV"), pt = r.bytes("PT");
        Bytes expected = r.bytes("CT");
        const Bytes tag = r.bytes("Tag");
        expected.insert(expected.end(), tag.begin(), tag.end());

        auto whole = crypto::seal(key, iv, pt);
        ASSERT_TRUE(whole) << whole.error().text;
        EXPECT_EQ(*whole, expected);
        for (std::size_t piece : kPieces) {
            auto c = crypto::AesGcm::create(key);
            ASSERT_TRUE(c && c->start(iv));
            EXPECT_EQ(sealInPieces(*c, pt, piece), expected) << "pieces of " << piece;
            auto back = openInPieces(key, iv, expected, piece);
            ASSERT_TRUE(back) << back.error().text;
            EXPECT_EQ(*back, pt);
        }
        ++used;
    }
    EXPECT_GT(used, 0) << "no usable records";
}

TEST(CryptoVectors, GcmDecryptMatchesNistIncludingForgeries) {
    int used = 0, forgeries = 0;
    for (const RspRecord& r : readRsp(vectorFile("ciphers/AES/GCM/gcmDecrypt256.rsp"))) {
        if (!gcmBlockWeUse(r)) continue;
        SCOPED_TRACE(r.where());
        const Bytes key = r.bytes("Key"), iv = r.bytes("IV");
        Bytes sealed = r.bytes("CT");
        const Bytes tag = r.bytes("Tag");
        sealed.insert(sealed.end(), tag.begin(), tag.end());
        for (std::size_t piece : {std::size_t{16}, std::size_t{64}, sealed.size() + 1}) {
            auto opened = openInPieces(key, iv, sealed, piece);
            if (r.fail) {
                ASSERT_FALSE(opened);
                EXPECT_EQ(opened.error().text, "message authentication failed");
            } else {
                ASSERT_TRUE(opened) << opened.error().text;
                EXPECT_EQ(*opened, r.bytes("PT"));
            }
        }
        ++used;
        forgeries += r.fail;
    }
    EXPECT_GT(used, 0);
    EXPECT_GT(forgeries, 0);
}

TEST(CryptoVectors, Sha256MatchesNistInOneCallAndInPieces) {
    int used = 0;
    for (const char* file : {"hashes/SHA2/SHA256ShortMsg.rsp", "hashes/SHA2/SHA256LongMsg.rsp"}) {
        for (const RspRecord& r : readRsp(vectorFile(file))) {
            SCOPED_TRACE(r.where());
            Bytes msg = r.bytes("Msg");
            msg.resize(std::stoul(r.fields.at("Len")) / 8);  // "Len = 0" comes with "Msg = 00"
            const Bytes md = r.bytes("MD");
            const crypto::Digest whole = crypto::sha256(msg);
            ASSERT_TRUE(std::equal(md.begin(), md.end(), whole.begin()));
            for (std::size_t piece : {1, 3, 55, 63, 64, 65, 1000}) {
                crypto::Sha256 h;
                for (std::size_t at = 0; at < msg.size(); at += piece)
                    h.update(ConstByteSpan(msg).subspan(at, std::min(piece, msg.size() - at)));
                ASSERT_EQ(h.finish(), whole) << "pieces of " << piece;
            }
            ++used;
        }
    }
    EXPECT_GT(used, 100);
}

TEST(Crypto, AnyFlippedBitOfASealedMessageFailsToOpen) {
    const Bytes key(32, 0x11), nonce(12, 0x22), plain(100, 0x33);
    auto sealed = crypto::seal(key, nonce, plain);
    ASSERT_TRUE(sealed);
    for (std::size_t i : {std::size_t{0}, std::size_t{99}, std::size_t{100}, std::size_t{115}}) {
        Bytes bad = *sealed;
        bad[i] ^= 0x01;
        auto r = crypto::open(key, nonce, bad);
        ASSERT_FALSE(r) << "byte " << i;
        EXPECT_EQ(r.error().text, "message authentication failed");
    }
    Bytes shortMessage(15, 0);
    EXPECT_FALSE(crypto::open(key, nonce, shortMessage));
}

TEST(Crypto, OneCipherServesManyMessagesInTurn) {
    const Bytes key(32, 1), n1(12, 2), n2(12, 3), plain(40, 4);
    auto c = crypto::AesGcm::create(key);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->start(n1));
    Bytes first = sealInPieces(*c, plain, 16);
    ASSERT_TRUE(c->start(n2));
    Bytes second = sealInPieces(*c, plain, 16);
    EXPECT_EQ(first, *crypto::seal(key, n1, plain));
    EXPECT_EQ(second, *crypto::seal(key, n2, plain));
    EXPECT_FALSE(crypto::AesGcm::create(Bytes(16, 0)));
}

TEST(Crypto, RandomBytesAreFreshEachTime) {
    Bytes a(64), b(64);
    ASSERT_TRUE(crypto::randomBytes(a));
    ASSERT_TRUE(crypto::randomBytes(b));
    EXPECT_NE(a, b);
    EXPECT_NE(a, Bytes(64, 0));
}

// The counter-mode key stream against the example of NIST SP 800-38A
// (F.5.5, CTR-AES256): the key stream is what turns its plaintext into its
// ciphertext.
TEST(CryptoVectors, CounterModeKeyStreamMatchesNist) {
    RspRecord v;
    v.fields = {{"Key", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"},
                {"Counter", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"},
                {"Plain", "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"},
                {"Cipher", "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
                           "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"}};
    const Bytes plain = v.bytes("Plain"), cipher = v.bytes("Cipher");
    // Whole, and cut short inside a block.
    for (std::size_t n : {plain.size(), std::size_t{37}}) {
        Bytes stream(n);
        ASSERT_TRUE(crypto::aesCtrKeystream(v.bytes("Key"), v.bytes("Counter"), stream));
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(stream[i] ^ plain[i], cipher[i]) << "byte " << i;
    }
    Bytes out(16);
    EXPECT_FALSE(crypto::aesCtrKeystream(Bytes(16, 0), v.bytes("Counter"), out));
    EXPECT_FALSE(crypto::aesCtrKeystream(v.bytes("Key"), Bytes(12, 0), out));
}

// The bulk source: every stretch drawn under its own key, so no stretch
// repeats another, within a request or between requests, and none is
// left as it was.
TEST(Crypto, BulkRandomIsFreshInEveryStretch) {
    constexpr std::size_t kStretch = crypto::kStreamPerKey;
    Bytes a(2 * kStretch + 1000, 0), b(1000, 0);
    ASSERT_TRUE(crypto::randomStream(a));
    ASSERT_TRUE(crypto::randomStream(b));
    const auto stretch = [&](std::size_t at) { return Bytes(a.begin() + at, a.begin() + at + 1000); };
    const Bytes first = stretch(0), second = stretch(kStretch), third = stretch(2 * kStretch);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, b);
    for (const Bytes& x : {first, second, third, b}) EXPECT_NE(x, Bytes(1000, 0));
}

}  // namespace

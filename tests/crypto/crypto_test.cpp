// The crypto layer against the NIST CAVP vectors (AES-256-GCM with 96-bit
// nonces, 128-bit tags and no additional data; SHA-256), in one call and in
// pieces, natively and under Wine.
#include "crypto.h"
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

// Opens ciphertext-then-tag in pieces of the given size, as the pipelines do.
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

}  // namespace

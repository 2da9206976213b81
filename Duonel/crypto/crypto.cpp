#include "crypto/crypto.h"
#include "platform/system.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace crypto {

namespace {

std::unexpected<Error> gcryptError(gcry_error_t err) { return fail(gcry_strerror(err)); }

// The library's own notes (such as hints about the system's entropy sources)
// would land in the tool's output, which the front-end shows line by line.
// Only its errors and worse reach standard error.
void libraryLog(void*, int level, const char* format, va_list args) {
    if (level < GCRY_LOG_ERROR) return;
    std::vfprintf(stderr, format, args);
}

gcry_md_hd_t md(void* h) { return static_cast<gcry_md_hd_t>(h); }
gcry_cipher_hd_t cipher(void* h) { return static_cast<gcry_cipher_hd_t>(h); }

}  // namespace

Status init() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        gcry_set_log_handler(libraryLog, nullptr);
        if (!gcry_check_version(GCRYPT_VERSION)) return;
        // Keys live in ordinary memory that we wipe ourselves; the library's
        // locked pool would only add warnings for an unprivileged user.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ok = true;
    });
    if (!ok) return fail(std::string("libgcrypt ") + GCRYPT_VERSION + " or newer is needed");
    return {};
}

Sha256::Sha256() {
    gcry_md_hd_t h = nullptr;
    gcry_error_t err = gcry_md_open(&h, GCRY_MD_SHA256, 0);
    if (err) panic("SHA-256 is not available");
    handle_ = h;
}

Sha256::Sha256(Sha256&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }

Sha256& Sha256::operator=(Sha256&& o) noexcept {
    if (this != &o) {
        if (handle_) gcry_md_close(md(handle_));
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Sha256::Sha256(const Sha256& o) {
    gcry_md_hd_t h = nullptr;
    if (gcry_md_copy(&h, md(o.handle_))) panic("SHA-256 state could not be copied");
    handle_ = h;
}

Sha256::~Sha256() {
    if (handle_) gcry_md_close(md(handle_));
}

void Sha256::update(ConstByteSpan data) {
    if (!data.empty()) gcry_md_write(md(handle_), data.data(), data.size());
}

Digest Sha256::finish() {
    Digest d;
    std::memcpy(d.data(), gcry_md_read(md(handle_), GCRY_MD_SHA256), d.size());
    return d;
}

Digest sha256(ConstByteSpan data) {
    Digest d;
    gcry_md_hash_buffer(GCRY_MD_SHA256, d.data(), data.data(), data.size());
    return d;
}

AesGcm::AesGcm(AesGcm&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }

AesGcm& AesGcm::operator=(AesGcm&& o) noexcept {
    if (this != &o) {
        if (handle_) gcry_cipher_close(cipher(handle_));
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

AesGcm::~AesGcm() {
    if (handle_) gcry_cipher_close(cipher(handle_));
}

Result<AesGcm> AesGcm::create(ConstByteSpan key) {
    if (key.size() != kKeySize) return fail("invalid key size " + std::to_string(key.size()));
    gcry_cipher_hd_t h = nullptr;
    if (gcry_error_t err = gcry_cipher_open(&h, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0)) return gcryptError(err);
    AesGcm c;
    c.handle_ = h;
    if (gcry_error_t err = gcry_cipher_setkey(h, key.data(), key.size())) return gcryptError(err);
    return c;
}

Status AesGcm::start(ConstByteSpan nonce) {
    if (nonce.size() != kNonceSize) return fail("invalid nonce size " + std::to_string(nonce.size()));
    if (gcry_error_t err = gcry_cipher_reset(cipher(handle_))) return gcryptError(err);
    if (gcry_error_t err = gcry_cipher_setiv(cipher(handle_), nonce.data(), nonce.size())) return gcryptError(err);
    return {};
}

Status AesGcm::encrypt(ConstByteSpan in, ByteSpan out) {
    if (in.size() != out.size()) panic("AesGcm::encrypt: buffers of different length");
    if (in.empty()) return {};
    gcry_error_t err = in.data() == out.data()
                           ? gcry_cipher_encrypt(cipher(handle_), out.data(), out.size(), nullptr, 0)
                           : gcry_cipher_encrypt(cipher(handle_), out.data(), out.size(), in.data(), in.size());
    if (err) return gcryptError(err);
    return {};
}

Status AesGcm::decrypt(ConstByteSpan in, ByteSpan out) {
    if (in.size() != out.size()) panic("AesGcm::decrypt: buffers of different length");
    if (in.empty()) return {};
    gcry_error_t err = in.data() == out.data()
                           ? gcry_cipher_decrypt(cipher(handle_), out.data(), out.size(), nullptr, 0)
                           : gcry_cipher_decrypt(cipher(handle_), out.data(), out.size(), in.data(), in.size());
    if (err) return gcryptError(err);
    return {};
}

Result<Tag> AesGcm::tag() {
    Tag t;
    if (gcry_error_t err = gcry_cipher_gettag(cipher(handle_), t.data(), t.size())) return gcryptError(err);
    return t;
}

Status AesGcm::checkTag(ConstByteSpan t) {
    if (t.size() != kTagSize) return fail("message authentication failed");
    gcry_error_t err = gcry_cipher_checktag(cipher(handle_), t.data(), t.size());
    if (gcry_err_code(err) == GPG_ERR_CHECKSUM) return fail("message authentication failed");
    if (err) return gcryptError(err);
    return {};
}

Result<std::size_t> GcmOpener::update(ConstByteSpan piece, ByteSpan out) {
    const std::uint64_t ctSize = sealedSize_ >= kTagSize ? sealedSize_ - kTagSize : 0;
    std::size_t written = 0;
    std::size_t i = 0;
    if (seen_ < ctSize) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), ctSize - seen_));
        if (auto s = cipher_.decrypt(piece.first(n), out.first(n)); !s) return fail(s.error());
        written = n;
        i = n;
        seen_ += n;
    }
    for (; i < piece.size(); ++i, ++seen_) {
        if (seen_ < sealedSize_) tag_[static_cast<std::size_t>(seen_ - ctSize)] = piece[i];
    }
    return written;
}

Status GcmOpener::finish() {
    if (sealedSize_ < kTagSize) return fail("message authentication failed: the message is shorter than its tag");
    if (seen_ != sealedSize_) panic("GcmOpener::finish: the message was not given whole");
    return cipher_.checkTag(tag_);
}

// The operating system's generator, asked for whole batches. Measured on
// 1 MiB requests it is some twenty times faster than libgcrypt's
// gcry_randomize(GCRY_STRONG_RANDOM), which mixes its pool and polls the
// system on every call (bench/primitives.cpp prints both); a split draws one
// random byte per byte of the file, so that difference is the whole run.
Status randomBytes(ByteSpan buf) {
    if (buf.empty()) return {};
    return platform::systemRandom(buf);
}

Status aesCtrKeystream(ConstByteSpan key, ConstByteSpan counter, ByteSpan out) {
    if (key.size() != kKeySize) return fail("invalid key size " + std::to_string(key.size()));
    if (counter.size() != kBlockSize) return fail("invalid counter size " + std::to_string(counter.size()));
    gcry_cipher_hd_t h = nullptr;
    if (gcry_error_t err = gcry_cipher_open(&h, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CTR, 0)) return gcryptError(err);
    gcry_error_t err = gcry_cipher_setkey(h, key.data(), key.size());
    if (!err) err = gcry_cipher_setctr(h, counter.data(), counter.size());
    if (!err) {
        // The key stream is what counter mode adds to zeros.
        std::memset(out.data(), 0, out.size());
        err = gcry_cipher_encrypt(h, out.data(), out.size(), nullptr, 0);
    }
    gcry_cipher_close(h);  // the library wipes the key schedule
    if (err) return gcryptError(err);
    return {};
}

Status randomStream(ByteSpan buf) {
    SecureBytes seed(kKeySize + kBlockSize);
    for (std::size_t at = 0; at < buf.size(); at += kStreamPerKey) {
        const std::size_t n = std::min(kStreamPerKey, buf.size() - at);
        if (auto s = randomBytes(seed); !s) return s;
        const ConstByteSpan key = ConstByteSpan(seed).first(kKeySize), counter = ConstByteSpan(seed).subspan(kKeySize);
        if (auto s = aesCtrKeystream(key, counter, buf.subspan(at, n)); !s) return s;
    }
    return {};
}

Result<Bytes> seal(ConstByteSpan key, ConstByteSpan nonce, ConstByteSpan plain) {
    auto c = AesGcm::create(key);
    if (!c) return fail(c.error());
    if (auto s = c->start(nonce); !s) return fail(s.error());
    Bytes out(plain.size() + kTagSize);
    if (auto s = c->encrypt(plain, ByteSpan(out).first(plain.size())); !s) return fail(s.error());
    auto t = c->tag();
    if (!t) return fail(t.error());
    std::memcpy(out.data() + plain.size(), t->data(), kTagSize);
    return out;
}

Result<SecureBytes> open(ConstByteSpan key, ConstByteSpan nonce, ConstByteSpan sealed) {
    auto c = AesGcm::create(key);
    if (!c) return fail(c.error());
    if (auto s = c->start(nonce); !s) return fail(s.error());
    GcmOpener opener(*c, sealed.size());
    SecureBytes out(sealed.size());
    auto n = opener.update(sealed, out);
    if (!n) return fail(n.error());
    if (auto s = opener.finish(); !s) return fail(s.error());
    out.resize(*n);
    return out;
}

}  // namespace crypto

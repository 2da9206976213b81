// What the share tool's work is made of besides the field: SHA-256 and
// AES-256-GCM from libgcrypt, and the two candidate random sources, libgcrypt's
// own generator and the operating system's, asked for large batches.
#include "bench.h"
#include "crypto/crypto.h"

#include <gcrypt.h>
#include <sys/random.h>

#include <vector>

namespace bench {


std::vector<PrimitiveFigure> measurePrimitives() {
    constexpr std::size_t kChunk = 1u << 20;
    std::vector<std::uint8_t> in(kChunk, 0x5A), out(kChunk);
    std::vector<PrimitiveFigure> r;

    crypto::Sha256 hash;
    r.push_back({"SHA-256 (libgcrypt)", mbPerSecond(kChunk, 1.0, [&] { hash.update(in); })});

    std::vector<std::uint8_t> key(crypto::kKeySize, 1), nonce(crypto::kNonceSize, 2);
    auto gcm = crypto::AesGcm::create(key);
    if (gcm && gcm->start(nonce)) {
        r.push_back({"AES-256-GCM seal (libgcrypt)", mbPerSecond(kChunk, 1.0, [&] { (void)gcm->encrypt(in, out); })});
    }

    for (std::size_t batch : {std::size_t{64} << 10, std::size_t{1} << 20}) {
        std::vector<std::uint8_t> buf(batch);
        const std::string size = batch >= (1u << 20) ? "1 MiB" : "64 KiB";
        r.push_back({"OS random, getrandom, " + size + " requests", mbPerSecond(batch, 1.0, [&] {
                         std::size_t got = 0;
                         while (got < batch) {
                             const ssize_t n = getrandom(buf.data() + got, batch - got, 0);
                             if (n > 0) got += static_cast<std::size_t>(n);
                         }
                     })});
        r.push_back({"libgcrypt gcry_randomize STRONG, " + size + " requests",
                     mbPerSecond(batch, 1.0, [&] { gcry_randomize(buf.data(), batch, GCRY_STRONG_RANDOM); })});
    }
    std::vector<std::uint8_t> buf(kChunk);
    r.push_back({"crypto::randomBytes (as built), 1 MiB requests",
                 mbPerSecond(kChunk, 1.0, [&] { (void)crypto::randomBytes(buf); })});
    r.push_back({"crypto::randomStream (the split's coefficients), 1 MiB requests",
                 mbPerSecond(kChunk, 1.0, [&] { (void)crypto::randomStream(buf); })});
    return r;
}

}  // namespace bench

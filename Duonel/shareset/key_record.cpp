#include "shareset/key_record.h"

#include <cstring>

namespace share_set {

Result<SecureBytes> makeKeyRecord(ConstByteSpan AesKey, ConstByteSpan nonce, const crypto::Digest& Hash,
                                  const crypto::Digest& HashOfEncrypted) {
    if (AesKey.size() != crypto::kKeySize || nonce.size() != crypto::kNonceSize)
        panic("makeKeyRecord: a key of 32 bytes and a nonce of 12");
    SecureBytes r(record::kSize);
    std::memcpy(&r[record::kKeyOffset], AesKey.data(), crypto::kKeySize);
    std::memcpy(&r[record::kNonceOffset], nonce.data(), crypto::kNonceSize);
    std::memcpy(&r[record::kHashOffset], Hash.data(), crypto::kDigestSize);
    std::memcpy(&r[record::kEncryptedHashOffset], HashOfEncrypted.data(), crypto::kDigestSize);
    std::memcpy(&r[record::kMagicOffset], MagicBytes, sizeof(MagicBytes) - 1);
    if (auto s = crypto::randomBytes(ByteSpan(r).subspan(record::kFillOffset)); !s) return fail(s.error());
    return r;
}

std::optional<KeyRecordFields> readKeyRecord(ConstByteSpan s) {
    if (s.size() < record::kUsedSize) return std::nullopt;
    return KeyRecordFields{
        s.subspan(record::kKeyOffset, crypto::kKeySize),
        s.subspan(record::kNonceOffset, crypto::kNonceSize),
        s.subspan(record::kHashOffset, crypto::kDigestSize),
        s.subspan(record::kEncryptedHashOffset, crypto::kDigestSize),
    };
}

}  // namespace share_set

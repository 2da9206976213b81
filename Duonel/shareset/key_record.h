#pragma once
// The key record: the 511-byte secret that the key shares hide. Its writer
// (the split) and its reader (the verification, the restore, the check) sit
// side by side, so that the layout is fixed in one place.
#include "base/bytes.h"
#include "base/error.h"
#include "crypto/crypto.h"
#include "crypto/secure_bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace share_set {

// A 17-character marker written into every key record; never read back.
inline constexpr char MagicBytes[] = "Tessaron key v1.0";
static_assert(sizeof(MagicBytes) - 1 == 17);

// The 511-byte key record that the key shares hide.
namespace record {
inline constexpr std::size_t kSize = 511;
inline constexpr std::size_t kKeyOffset = 0;
inline constexpr std::size_t kNonceOffset = 32;
inline constexpr std::size_t kHashOffset = 44;
inline constexpr std::size_t kEncryptedHashOffset = 76;
inline constexpr std::size_t kMagicOffset = 108;
inline constexpr std::size_t kFillOffset = kMagicOffset + sizeof(MagicBytes) - 1;
inline constexpr std::size_t kFillSize = kSize - kFillOffset;
// Readers use bytes 0 to 107 only.
inline constexpr std::size_t kUsedSize = kMagicOffset;
}  // namespace record

// Lays out a key record: the key, the nonce, the original file's hash, the
// encrypted file's hash, the marker, and fill from the secure random source.
// Fails only when the random source does.
Result<SecureBytes> makeKeyRecord(ConstByteSpan AesKey, ConstByteSpan nonce, const crypto::Digest& Hash,
                                  const crypto::Digest& HashOfEncrypted);

// The fields a reader takes from a combined key record.
struct KeyRecordFields {
    ConstByteSpan AesKey;
    ConstByteSpan nonce;
    ConstByteSpan OrigFileHash;
    ConstByteSpan EncryptedFileHash;
};
// Nothing when the record is too short to hold them.
std::optional<KeyRecordFields> readKeyRecord(ConstByteSpan SecretBytes);

// Key shares are 512 bytes; anything much larger is not a key share and is
// not read into memory.
inline constexpr std::uint64_t kMaxKeyShareSize = 64 * 1024;

}  // namespace share_set

#include "share_set.h"

#include <cstring>

namespace share_set {

std::string FileNameNoDots(const std::string& FileName) {
    std::string out = FileName;
    for (char& c : out)
        if (c == '.') c = '_';
    return out;
}

bool namesAFileHere(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::optional<std::string> fileNameOfShare(const std::string& shareFileName, int n) {
    for (Kind kind : {Kind::File, Kind::Key}) {
        std::string prefix(1, static_cast<char>(kind));
        prefix += std::to_string(n) + "10_";
        if (shareFileName.size() > prefix.size() && shareFileName.starts_with(prefix))
            return shareFileName.substr(prefix.size());
    }
    return std::nullopt;
}

std::string folderName(int n, const std::string& suffix) {
    return std::string(kFolderWord) + std::to_string(n) + "_" + suffix;
}

std::string shareFileName(Kind kind, int n, const std::string& FileName) {
    return static_cast<char>(kind) + std::to_string(n) + "1" + "0" + "_" + FileName;
}

std::string sharePath(const std::string& folder, Kind kind, int n, const std::string& FileName) {
    return folder + "/" + shareFileName(kind, n, FileName);
}

unsigned filePermissionsFor(unsigned source) {
    const unsigned readers = source & 0444;
    return kFilePermissions & (readers | readers >> 1);
}

unsigned folderPermissionsFor(unsigned source) {
    const unsigned readers = source & 0444;
    return kFolderPermissions & (readers | readers >> 1 | readers >> 2);
}

ShareSet ShareSet::ofFile(const std::string& FileName) { return inFolders(FileNameNoDots(FileName), FileName); }

ShareSet ShareSet::inFolders(const std::string& folderSuffix, const std::string& FileName) {
    ShareSet s;
    s.name_ = FileName;
    for (int n = 1; n <= 3; ++n) s.folders_[index(n)] = folderName(n, folderSuffix);
    return s;
}

std::string ShareSet::path(Kind kind, int n) const {
    const auto& other = elsewhere_[index(n) + (kind == Kind::File ? 3 : 0)];
    return sharePath(other ? *other : folder(n), kind, n, name_);
}

ShareSet ShareSet::withShareIn(Kind kind, int n, const std::string& folder) const {
    ShareSet s = *this;
    s.elsewhere_[index(n) + (kind == Kind::File ? 3 : 0)] = folder;
    return s;
}

std::size_t ShareSet::index(int n) {
    if (n < 1 || n > 3) panic("ShareSet: a share number is 1, 2 or 3");
    return static_cast<std::size_t>(n - 1);
}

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

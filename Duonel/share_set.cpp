#include "share_set.h"

namespace share_set {

std::array<std::string, 3> ShareFolderNames;

std::string FileNameNoDots(const std::string& FileName) {
    std::string out = FileName;
    for (char& c : out)
        if (c == '.') c = '_';
    return out;
}

std::string folderName(int n, const std::string& suffix) {
    return std::string(FolderWord) + std::to_string(n) + "_" + suffix;
}

std::string sharePath(const std::string& folder, Kind kind, int n, const std::string& FileName) {
    return folder + "/" + static_cast<char>(kind) + std::to_string(n) + "1" + "0" + "_" + FileName;
}

std::optional<KeyRecordFields> readKeyRecord(ConstByteSpan s) {
    if (s.size() < record::UsedSize) return std::nullopt;
    return KeyRecordFields{
        s.subspan(record::KeyOffset, crypto::kKeySize),
        s.subspan(record::NonceOffset, crypto::kNonceSize),
        s.subspan(record::HashOffset, crypto::kDigestSize),
        s.subspan(record::EncryptedHashOffset, crypto::kDigestSize),
    };
}

}  // namespace share_set

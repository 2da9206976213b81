#pragma once
// The share set's names: share folders, share files, the marks a
// replacement gives share folders while it swaps them, and the names a
// repair keeps replaced shares under. The one home of these rules, read by
// both programs: the share tool names what it writes and finds what it reads
// with them, the front-end asks the user about the same names before it
// starts the tool. Every fixed part of a name is ASCII, so each rule is one
// template over the character type, for the tool's UTF-8 and the front-end's
// UTF-16 alike. It includes only the standard library.
#include <optional>
#include <string>
#include <string_view>

namespace share_set {

// Every share folder's name begins with this word.
inline constexpr const char* kFolderWord = "Vesk";

enum class Kind : char { File = 'F', Key = 'S' };

// The endings an update gives a share folder while it replaces the set:
// "<folder>.new" while the new set is made and verified, ".ready" once it is
// proven in every place, ".old" for the earlier folder until it is removed.
enum class Mark { New, Ready, Old };

namespace names {

template <class C>
using Text = std::basic_string<C>;
template <class C>
using View = std::basic_string_view<C>;

template <class C>
Text<C> ascii(std::string_view s) {
    return Text<C>(s.begin(), s.end());
}

template <class C>
Text<C> replaced(View<C> text, C from, C to) {
    Text<C> out(text);
    for (C& c : out)
        if (c == from) c = to;
    return out;
}

// "Vesk<n>_<suffix>"
template <class C>
Text<C> folderName(int n, View<C> suffix) {
    return ascii<C>(kFolderWord) + ascii<C>(std::to_string(n)) + C('_') + Text<C>(suffix);
}

// The part of a share folder's name after its first "_", when it begins with
// the folder word and holds one.
template <class C>
std::optional<Text<C>> folderSuffixOf(View<C> folderName) {
    const Text<C> word = ascii<C>(kFolderWord);
    if (!folderName.starts_with(View<C>(word))) return std::nullopt;
    const std::size_t underscore = folderName.find(C('_'));
    if (underscore == View<C>::npos) return std::nullopt;
    return Text<C>(folderName.substr(underscore + 1));
}

// "<F|S><n>10_<FileName>"
template <class C>
Text<C> shareFileName(Kind kind, int n, View<C> fileName) {
    return Text<C>(1, C(static_cast<char>(kind))) + ascii<C>(std::to_string(n)) + ascii<C>("10_") + Text<C>(fileName);
}

// The file name X whose share n of either kind is `shareFile` ("S<n>10_X" or
// "F<n>10_X"), or nothing.
template <class C>
std::optional<Text<C>> fileNameOfShare(View<C> shareFile, int n) {
    for (Kind kind : {Kind::File, Kind::Key}) {
        const Text<C> prefix = shareFileName<C>(kind, n, {});
        if (shareFile.size() > prefix.size() && shareFile.starts_with(View<C>(prefix)))
            return Text<C>(shareFile.substr(prefix.size()));
    }
    return std::nullopt;
}

template <class C>
Text<C> markEnding(Mark mark) {
    constexpr const char* kEndings[] = {".new", ".ready", ".old"};
    return ascii<C>(kEndings[static_cast<int>(mark)]);
}

// The ending a repair gives the n-th share it keeps under one name: the first
// ".replaced", the next ".replaced-2" and on.
template <class C>
Text<C> replacedEnding(int n) {
    return ascii<C>(n == 1 ? std::string(".replaced") : ".replaced-" + std::to_string(n));
}

}  // namespace names

// The rules for the tool's UTF-8 names and the front-end's UTF-16 ones.

// The name with every "." turned into "_": the suffix of its share folders.
inline std::string FileNameNoDots(std::string_view name) { return names::replaced(name, '.', '_'); }
inline std::u16string FileNameNoDots(std::u16string_view name) { return names::replaced(name, u'.', u'_'); }
// The file name a share folder's suffix spells: every "_" turned into ".".
// A name may hold "_" of its own, which the suffix cannot tell from a ".",
// so a reader looks for the share files of this name first, and else for
// the names that the share files there give (the one that fits).
inline std::string fileNameSpelledBy(std::string_view suffix) { return names::replaced(suffix, '_', '.'); }
inline std::u16string fileNameSpelledBy(std::u16string_view suffix) { return names::replaced(suffix, u'_', u'.'); }

// Share folder n: "Vesk<n>_" + suffix, where the suffix is a FileNameNoDots.
inline std::string folderName(int n, std::string_view suffix) { return names::folderName(n, suffix); }
inline std::u16string folderName(int n, std::u16string_view suffix) { return names::folderName(n, suffix); }
inline std::optional<std::string> folderSuffixOf(std::string_view folder) { return names::folderSuffixOf(folder); }
inline std::optional<std::u16string> folderSuffixOf(std::u16string_view folder) {
    return names::folderSuffixOf(folder);
}

// The name of share n's file of that kind: "<F|S><n>10_<FileName>".
inline std::string shareFileName(Kind kind, int n, std::string_view fileName) {
    return names::shareFileName(kind, n, fileName);
}
inline std::u16string shareFileName(Kind kind, int n, std::u16string_view fileName) {
    return names::shareFileName(kind, n, fileName);
}
inline std::optional<std::string> fileNameOfShare(std::string_view shareFile, int n) {
    return names::fileNameOfShare(shareFile, n);
}
inline std::optional<std::u16string> fileNameOfShare(std::u16string_view shareFile, int n) {
    return names::fileNameOfShare(shareFile, n);
}
// The file name whose share n is `shareFile` when its share folders carry
// `suffix` (the name, without dots, is the suffix), or nothing.
inline std::optional<std::string> nameFittingSuffix(std::string_view shareFile, int n, std::string_view suffix) {
    auto name = fileNameOfShare(shareFile, n);
    return name && FileNameNoDots(*name) == suffix ? name : std::nullopt;
}
inline std::optional<std::u16string> nameFittingSuffix(std::u16string_view shareFile, int n,
                                                       std::u16string_view suffix) {
    auto name = fileNameOfShare(shareFile, n);
    return name && FileNameNoDots(*name) == suffix ? name : std::nullopt;
}

}  // namespace share_set

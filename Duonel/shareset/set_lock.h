#pragma once
// The names of the locks a run holds on the share sets it works on, so that
// two runs never work on one set at once: the share tool takes them for its
// whole run (platform/lock.h), and the front-end looks whether another run
// holds one before it asks the user anything about the set. Both programs
// make the names by this one rule. It includes only the standard library.
//
// A set is known by the folder that holds its share folders and by their
// names' suffix (the file's name with every "." as "_"): a protection of
// report.pdf, a restore from Vesk2_report_pdf beside it and an update of it
// name one lock. A set kept in several places has a lock in each place.
// Names are compared as Windows compares them, ASCII case aside and either
// separator, so that the two programs' spellings of one folder meet; a lock
// name is a hash of them, short enough for any system's namespace.
#include "shareset/names.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace share_set {

// Every lock name begins with this. On Windows the name is a named mutex's,
// in the namespace that every session sees; on Linux the same text names an
// abstract socket.
inline constexpr const char* kLockWord = "Global\\Tessaron.set.";

namespace lock_names {

// The next code point of UTF-8 or UTF-16 text at `at`, moving past it. A unit
// that begins no valid sequence stands for itself, so that any text gives
// one reading.
inline char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0 || at + more >= text.size()) return byte(at++);
    char32_t cp = lead & (0x3Fu >> more);
    for (std::size_t i = 1; i <= more; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return byte(at++);
        cp = (cp << 6) | (byte(at + i) & 0x3Fu);
    }
    at += more + 1;
    return cp;
}

inline char32_t nextCodePoint(std::u16string_view text, std::size_t& at) {
    const char16_t unit = text[at++];
    if (unit >= 0xD800 && unit < 0xDC00 && at < text.size() && text[at] >= 0xDC00 && text[at] < 0xE000)
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at++] - 0xDC00);
    return unit;
}

// FNV-1a over the code points, four bytes each: the same number for the same
// text in either encoding.
class Hash {
public:
    void add(char32_t cp) {
        for (int shift = 0; shift < 32; shift += 8) {
            value_ ^= (cp >> shift) & 0xFF;
            value_ *= 0x100000001B3ull;
        }
    }
    template <class C>
    void add(std::basic_string_view<C> text) {
        for (std::size_t at = 0; at < text.size();) {
            char32_t cp = nextCodePoint(text, at);
            if (cp == U'\\') cp = U'/';
            if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
            add(cp);
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// The folder without the separators it may end with ("E:\" is "E:").
template <class C>
std::basic_string_view<C> withoutTrailingSeparators(std::basic_string_view<C> folder) {
    while (!folder.empty() && (folder.back() == C('/') || folder.back() == C('\\'))) folder.remove_suffix(1);
    return folder;
}

// The folder that holds a full path (its part before the last separator).
template <class C>
std::basic_string_view<C> parentOf(std::basic_string_view<C> path) {
    path = withoutTrailingSeparators(path);
    const std::size_t cut = path.find_last_of(std::basic_string_view<C>(names::ascii<C>("/\\")));
    return cut == std::basic_string_view<C>::npos ? std::basic_string_view<C>() : path.substr(0, cut);
}

}  // namespace lock_names

// The lock of the set whose share folders carry `suffix` in `folder` (a full
// path, as the system makes it).
template <class C>
std::string lockName(std::basic_string_view<C> folder, std::basic_string_view<C> suffix) {
    lock_names::Hash hash;
    hash.add(lock_names::withoutTrailingSeparators(folder));
    hash.add(char32_t{0});
    hash.add(suffix);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = kLockWord;
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash.value() >> shift) & 0xF];
    return name;
}

// The locks of a run: a protection or an update (`split`) of the file `name`
// in `folder`, its share folders in the places given (`further`, empty:
// beside the file); or a reader (restore, check, repair) of the share folder
// `name` in `folder`, looking for further shares in the share folders given
// there. Every path full; a name that is no share folder's names no set, and
// no lock.
template <class C>
std::vector<std::string> lockNamesOf(bool split, std::basic_string_view<C> folder, std::basic_string_view<C> name,
                                     const std::vector<std::basic_string<C>>& further) {
    std::basic_string<C> suffix;
    if (split) {
        suffix = names::replaced(name, C('.'), C('_'));
    } else {
        std::optional<std::basic_string<C>> fromFolder = names::folderSuffixOf(name);
        if (!fromFolder) return {};
        // A share folder under a replacement's mark belongs to the same set.
        for (Mark mark : {Mark::New, Mark::Ready, Mark::Old})
            if (const std::basic_string<C> ending = names::markEnding<C>(mark); fromFolder->ends_with(ending))
                fromFolder->resize(fromFolder->size() - ending.size());
        suffix = *fromFolder;
    }
    std::vector<std::string> locks{lockName<C>(folder, suffix)};
    for (const std::basic_string<C>& path : further) {
        const std::basic_string_view<C> place =
            split ? lock_names::withoutTrailingSeparators(std::basic_string_view<C>(path))
                  : lock_names::parentOf(std::basic_string_view<C>(path));
        std::string lock = lockName<C>(place, suffix);
        bool known = false;
        for (const std::string& l : locks) known = known || l == lock;
        if (!known) locks.push_back(std::move(lock));
    }
    return locks;
}

}  // namespace share_set

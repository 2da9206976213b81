#include "ShareReport.h"

namespace keelwin {

namespace {

// "<Key|File> Share <n>" at the start of text: the kind (0 key, 1 file) and
// n, and what follows; false when text does not start so.
bool ShareNamed(std::u16string_view& text, int& kind, int& n) {
    for (const auto& [word, k] : {std::pair{std::u16string_view(u"Key Share "), 0},
                                  std::pair{std::u16string_view(u"File Share "), 1}}) {
        if (!text.starts_with(word) || text.size() <= word.size()) continue;
        const char16_t digit = text[word.size()];
        if (digit < u'1' || digit > u'3') return false;
        kind = k;
        n = digit - u'0';
        text.remove_prefix(word.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

void ShareReport::Take(std::u16string_view message) {
    int kind = 0, n = 0;
    std::u16string_view rest = message;
    constexpr std::u16string_view notRead = u"Could not read ";
    if (rest.starts_with(notRead)) {
        rest.remove_prefix(notRead.size());
        if (ShareNamed(rest, kind, n) && rest.starts_with(u" from disk: ")) ++notRead_[kind];
        return;
    }
    if (!ShareNamed(rest, kind, n)) return;
    static constexpr std::pair<std::u16string_view, ShareState> verdicts[] = {
        {u" is intact: ", ShareState::Intact},
        {u" is damaged: ", ShareState::Damaged},
        {u" is missing: ", ShareState::Missing},
        {u" may be intact or damaged (cannot be told apart): ", ShareState::Undecided}};
    for (const auto& [words, state] : verdicts) {
        if (!rest.starts_with(words)) continue;
        ShareVerdict& verdict = (kind == 0 ? keys_ : files_)[n - 1];
        verdict.state = state;
        verdict.path = rest.substr(words.size());
        return;
    }
}

bool ShareReport::FewerThanTwoFound() const { return notRead_[0] >= 2 || notRead_[1] >= 2; }

bool ShareReport::HasVerdicts() const {
    for (const auto* kind : {&keys_, &files_})
        for (const ShareVerdict& v : *kind)
            if (v.state == ShareState::Unknown) return false;
    return true;
}

bool ShouldAskForAnotherShare(bool failed, const ShareReport& report, int asked) {
    return failed && report.FewerThanTwoFound() && asked < kMostFolderRequests;
}

std::u16string JoinShareFolders(const std::vector<std::u16string>& folders) {
    std::u16string joined;
    for (const std::u16string& folder : folders) {
        if (!joined.empty()) joined += u';';
        joined += folder;
    }
    return joined;
}

}  // namespace keelwin

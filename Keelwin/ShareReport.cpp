#include "ShareReport.h"
#include "ToolSentences.h"
#include "messages/messages.h"

namespace keelwin {

void ShareReport::Take(std::u16string_view message) {
    for (int kind = 0; kind < 2; ++kind)
        for (int n = 1; n <= 3; ++n)
            if (IsSentence(message, messages::kShareNotRead[kind][n - 1])) {
                ++notRead_[kind];
                return;
            }
    static constexpr std::pair<const char*, ShareState> verdicts[] = {
        {messages::kShareIntact, ShareState::Intact},
        {messages::kShareDamaged, ShareState::Damaged},
        {messages::kShareMissing, ShareState::Missing},
        {messages::kShareUndecided, ShareState::Undecided}};
    for (const auto& [sentence, state] : verdicts) {
        const auto values = MatchSentence(message, sentence);
        if (!values) continue;
        const std::u16string& word = (*values)[0];
        const std::u16string& number = (*values)[1];
        if (number.size() != 1 || number[0] < u'1' || number[0] > u'3') return;
        int kind = -1;
        for (int k = 0; k < 2; ++k)
            if (IsSentence(word, messages::kKindWords[k])) kind = k;
        if (kind < 0) return;
        ShareVerdict& verdict = (kind == 0 ? keys_ : files_)[number[0] - u'1'];
        verdict.state = state;
        verdict.path = (*values)[2];
        return;
    }
}

void ShareReport::TakeLog(std::u16string_view grown) {
    for (std::size_t start = 0; start < grown.size();) {
        const std::size_t end = grown.find(u"\r\n", start);
        Take(grown.substr(start, end - start));
        if (end == std::u16string_view::npos) break;
        start = end + 2;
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

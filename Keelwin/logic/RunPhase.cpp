#include "logic/RunPhase.h"

#include "logic/Glossary.h"
#include "logic/ToolSentences.h"
#include "messages/messages.h"

#include <utility>

namespace keelwin {

namespace {

// The two numbers of a pair sentence, when the message is that sentence,
// the lower first (the tool names some pairs the other way round).
bool ReadPair(std::u16string_view message, const char* sentence, int (&pair)[2]) {
    const auto values = MatchSentence(message, sentence);
    if (!values) return false;
    const int a = ShareNumberOf((*values)[0]), b = ShareNumberOf((*values)[1]);
    if (a == 0 || b == 0) return false;
    pair[0] = a < b ? a : b;
    pair[1] = a < b ? b : a;
    return true;
}

// Whether the message is the first of a verification's reads, key share 1's,
// which begins the verification.
bool BeginsVerification(std::u16string_view message) {
    const auto values = MatchSentence(message, messages::kVerificationShareRead);
    return values && IsSentence((*values)[0], messages::kKindWords[0]) && ShareNumberOf((*values)[1]) == 1;
}

std::u16string PairWords(const int (&pair)[2]) { return words::Numeral(pair[0]) + u" and " + words::Numeral(pair[1]); }

}  // namespace

RunPhase::RunPhase(messages::Operation operation, std::u16string fileName)
    : operation_(operation), fileName_(std::move(fileName)) {}

void RunPhase::Take(std::u16string_view message) {
    // An update writes its new set as a protection does, in the same steps.
    if (operation_ == messages::Operation::Split || operation_ == messages::Operation::Update) {
        if (step_ < 2 && IsSentence(message, messages::kReadingOriginal)) step_ = 2;
        if (step_ == 2 && IsSentence(message, messages::kOriginalHash)) sharesPlaced_ = true;
        if (step_ < 3 && BeginsVerification(message)) {
            step_ = 3;
            sharesPlaced_ = true;
        }
        return;
    }
    // A repair's verification reads the shares back as a split's does: its
    // rebuilt shares are placed by then.
    if (operation_ == messages::Operation::Repair && BeginsVerification(message))
        sharesPlaced_ = true;
    int pair[2];
    if (ReadPair(message, messages::kKeyPairCombined, pair)) {
        keyPair_[0] = pair[0];
        keyPair_[1] = pair[1];
        filePair_[0] = filePair_[1] = 0;
    } else if (keyPair_[0] != 0 && ReadPair(message, messages::kFilePairCombined, pair)) {
        filePair_[0] = pair[0];
        filePair_[1] = pair[1];
    }
}

void RunPhase::WorkDone() { done_ = true; }

std::u16string RunPhase::Words() const {
    if (done_) return u"Finishing";
    switch (operation_) {
    case messages::Operation::Split:
    case messages::Operation::Update:
        return step_ == 1   ? u"Step 1 of 3: making the share folders"
               : step_ == 2 ? u"Step 2 of 3: writing the shares"
                            : u"Step 3 of 3: checking every pair of shares";
    case messages::Operation::Combine: {
        std::u16string text = u"Restoring " + fileName_;
        if (filePair_[0] == 0) return text + u": reading its shares";
        // A share folder holds a key share and a file share of one number:
        // when the pairs agree, the user's word is the folder's.
        if (keyPair_[0] == filePair_[0] && keyPair_[1] == filePair_[1])
            return text + u" from shares " + PairWords(filePair_);
        return text + u" from key shares " + PairWords(keyPair_) + u" and file shares " + PairWords(filePair_);
    }
    case messages::Operation::Check:
        return u"Checking the shares of " + fileName_ + (keyPair_[0] == 0 ? u": reading them" : u": trying every pair");
    case messages::Operation::Repair:
        return u"Repairing the shares of " + fileName_ +
               (sharesPlaced_      ? u": checking every pair"
                : keyPair_[0] == 0 ? u": reading them"
                                   : u": rebuilding the shares that are not intact");
    }
    return {};
}

StopLeaves RunPhase::Leaves() const {
    if (done_) return StopLeaves::WorkDone;
    switch (operation_) {
    case messages::Operation::Split: return sharesPlaced_ ? StopLeaves::SharesUnchecked : StopLeaves::FoldersRemoved;
    // A stopped update removes its new share folders, written or not: the
    // earlier ones stay, and they are replaced only once the new set has
    // passed every pair.
    case messages::Operation::Update: return StopLeaves::NewSetRemoved;
    case messages::Operation::Combine: return StopLeaves::NothingWritten;
    case messages::Operation::Check: return StopLeaves::CheckWritesNothing;
    case messages::Operation::Repair: return sharesPlaced_ ? StopLeaves::RepairUnchecked : StopLeaves::NoSharePlaced;
    }
    return StopLeaves::WorkDone;
}

}  // namespace keelwin

#pragma once
// Reads the share tool's own sentences (messages/messages.h, built into both
// programs) from the messages of its lines. A sentence is a format of the
// tool's logger: %s stands for a text, %d for a decimal number, %% for a
// percent sign; its leading TAB ends the line's header and is not part of
// the message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// The values that stand for the format's placeholders, in order, when the
// message is that sentence; nothing when it is not. A %s may be empty; a %d
// is one or more digits. Where a text could end at several places, the
// first reading that makes the whole message fit is taken.
std::optional<std::vector<std::u16string>> MatchSentence(std::u16string_view message, std::string_view format);

// Whether the message is that sentence (with any values).
inline bool IsSentence(std::u16string_view message, std::string_view format) {
    return MatchSentence(message, format).has_value();
}

// A share's number as a sentence's %d gives it: 1 to share_set::kMaxShares,
// in decimal digits as the tool writes them (no leading zero); else 0.
int ShareNumberOf(std::u16string_view digits);

}  // namespace keelwin

#pragma once
// Entries that several stages share.
#include "base/error.h"
#include "shareset/shape.h"

#include <string>
#include <vector>

//
// The run was asked to stop: "\tStopped: interrupted". Returns false, the
// result of the stage that stops.
bool tellStopped();

// "a", "a and b", "a, b and c": the items of a list, as an entry names them.
std::string listed(const std::vector<std::string>& items);

// A failure told with what it is about: "<label> <error> (<what>)", the
// share or folder and its path in `what`. Returns false.
bool tellFailedAt(const char* label, const Error& error, const std::string& what);

// The entries the readers of a share set write for the engine's verdicts.
// The verification and the restore tell the same steps in the same order,
// each in words of its own; the steps they share are told here, with the
// reader's words. What differs beyond the words (a key group that cannot be
// combined, a file group that cannot be combined, what follows a passing
// combination) each reader tells itself. A group of two is named as a pair
// ("Key Share 1 and Key Share 2"), a larger one by its list of numbers.
#include "passes/group_engine.h"

// A reader's words for the failures of a combination.
struct CombinationWords {
    const char* encryptedHashMismatch;
    const char* blockFailure;  // a label: the error's text follows
    const char* decryptFailure;  // a label: the error's text follows
    const char* originalHashMismatch;
};

// Tells a key group that combined: that it did, and then why its record
// cannot be used or the two hashes it holds. True when it is ready.
bool tellKeyGroup(const GroupEngine::KeyGroup& key, const share_set::Group& group);

// The restore's words, which a check uses too.
inline constexpr CombinationWords kRestoreWords{"\tEncryptedFileHash mismatch!", "Block failure: ",
                                                "\tDecrypt failure: ", "\tOrigFileHash mismatch!"};

// A key group or a file group that Combine refused, as the restore tells it.
void tellKeyGroupRefused(const share_set::Group& group);
void tellFileGroupRefused(const share_set::Group& group);

// Tells a combination whose file group combined, from that entry up to
// "Verified that Original File can be re-created using 2 shares" (the
// group's count). True when the combination passed.
bool tellCombination(const GroupEngine::Combination& c, const share_set::Group& group, const CombinationWords& words);

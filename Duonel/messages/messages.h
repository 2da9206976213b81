#pragma once
// The share tool's sentences that the front-end reads to learn what a run
// found, defined once and built into both programs. The tool writes each
// through its logger as a format (%s a text, %d a number); the front-end
// matches the messages of the tool's lines against the same formats
// (Keelwin/ToolSentences.h). A change of words here changes both sides at
// once, and the contract test (tests/contract) runs the tool's real output
// through the front-end's logic.
//
// Every sentence is plain ASCII and begins with the TAB that ends an entry's
// header (the front-end reads a line's message from after that TAB).
#include <array>
#include <string>

namespace messages {

// The kinds of share, as the sentences name them: key shares, then file
// shares (the tool's and the front-end's index of a kind).
inline constexpr std::array<const char*, 2> kKindWords{"Key", "File"};

// A restore or a check could not read share n of a kind: the kind's word,
// the share's number and the path it tried.
inline constexpr const char* kShareNotRead = "\tCould not read %s Share %d from disk: %s";
// A restore or a check read share n of a kind: the kind's word, the share's
// number and the path it read.
inline constexpr const char* kShareRead = "\tRead %s Share %d from disk successfully: %s";

// A restore found fewer shares of a kind than restore the file: how many
// restore it (countWord) and the kind's word.
inline constexpr const char* kTooFewShares = "\tAt Least %s %s Shares are required to re-generate original file";

// The pairs a restore, a check or a split's verification tries: the two
// share numbers of a pair that combined, or that could not be combined.
inline constexpr const char* kKeyPairCombined = "\tCombined Key Share %d and Key Share %d successfully";
inline constexpr const char* kFilePairCombined = "\tCombined File Share %d and File Share %d successfully";
inline constexpr const char* kKeyPairRefused = "\tCould not combine Key Share %d and Key Share %d";
inline constexpr const char* kFilePairRefused = "\tCould not combine File Share %d and File Share %d";
// The same for a group of more than two shares: the kind's word and the
// share numbers listed ("1, 2 and 3").
inline constexpr const char* kGroupCombined = "\tCombined %s Shares %s successfully";
inline constexpr const char* kGroupRefused = "\tCould not combine %s Shares %s";
// The last file group that combined, with the last key group, gives back
// the file: how many shares of each kind it took.
inline constexpr const char* kCombinationPasses = "\tVerified that Original File can be re-created using %d shares";
// A restore wrote the file under its name.
inline constexpr const char* kRestored = "\tRe-created the original file successfully: %s";

// A split made share folder n: its number and name.
inline constexpr const char* kShareFolderCreated = "\tCreated Share Folder %d successfully: %s";
// A split begins to read the file it protects: the file's name.
inline constexpr const char* kReadingOriginal = "\tReading the original file %s";
// A split's pass over the file is over: its shares will be placed, and a
// stop no longer removes the share folders. The file's hash follows.
inline constexpr const char* kOriginalHash = "\tThe original file's hash is: %s";
// A split's verification read share n of a kind back from disk: the kind's
// word and the share's number. Key share 1 comes first and begins the
// verification.
inline constexpr const char* kVerificationShareRead = "\tRead %s Share %d from disk successfully";

// A check's verdict on one share: its kind's word, its number, its path.
inline constexpr const char* kShareIntact = "\t%s Share %d is intact: %s";
inline constexpr const char* kShareDamaged = "\t%s Share %d is damaged: %s";
inline constexpr const char* kShareMissing = "\t%s Share %d is missing: %s";
inline constexpr const char* kShareUndecided = "\t%s Share %d may be intact or damaged (cannot be told apart): %s";
// A share that is there but could not be read: the system's reason, then its
// path.
inline constexpr const char* kShareUnreadable = "\t%s Share %d cannot be read (%s): %s";
// A share with the x-coordinate of a good share of its kind that is not
// needed beside it (a copy of it, a link to it) or does not pass (a damaged
// copy): its kind's word, its number, the good share's kind word and number,
// its path. It counts as the damaged one of the two.
inline constexpr const char* kShareDuplicate = "\t%s Share %d duplicates %s Share %d (the same x-coordinate): %s";

// Two share folders of one set are one folder under two names (a link, a
// second path to it): their numbers and paths. One lost drive then loses two
// shares of each kind.
inline constexpr const char* kFoldersAreOne =
    "\tShare Folder %d and Share Folder %d are one folder (%s and %s): losing it loses two shares of the set; "
    "keep the share folders in different places";

// A repair rebuilt a share: its kind's word, its number, where it is now.
inline constexpr const char* kRebuilt = "\tRebuilt %s Share %d: %s";
// A repair found every share intact and wrote nothing: how many shares the
// set has in all (countWord, in lower case).
inline constexpr const char* kNothingToRepair = "\tAll %s shares are intact: nothing to repair";
// The last entry of a repair that rebuilt shares.
inline constexpr const char* kRepairCannotRevoke =
    "\tA repair cannot revoke a share: the share it replaced still restores the file with any one of the others. "
    "If that share may be in someone else's hands, protect the file again (a new key) and delete the old shares";

// A repair of a set whose share folders are kept apart would have put a
// rebuilt share folder where another share folder of the set is: the number
// of the share folder to rebuild, the folder it would have gone into, the
// number of the share folder there, the number to rebuild again. Nothing was
// written; a place for it is named with VESKREPAIRTO (repair --to).
inline constexpr const char* kRepairNeedsPlace =
    "\tShare Folder %d would be rebuilt in %s beside Share Folder %d, which keeps two share folders of the set in "
    "one place. Nothing was written; name the place for share folder %d (repair --to FOLDER, or VESKREPAIRTO)";

// A split found share folders of its file in the way that hold no set that
// restores it (a protection that did not finish): the file's name and the
// folders. UPDATE protects the file again in their place.
inline constexpr const char* kUnfinishedProtection =
    "\tShare folders of a protection of %s that did not finish are in the way: %s";

// A check or a repair found the set's share folders under a replacement's
// marked names (an update that did not finish): the file's name.
inline constexpr const char* kUpdateInterrupted = "\tAn update of %s did not finish";

// Another run of the tool is working on this set: the file's name.
inline constexpr const char* kSetBusy = "\tAnother run is working on the shares of %s";

// The run was asked to stop and did: what it reports is not a verdict.
inline constexpr const char* kStopped = "\tStopped: interrupted";

// A count as the sentences spell it: "two", "six", up to "twelve", then in
// digits; capitalised for the sentences that write it so ("At Least Two").
inline std::string countWord(int n, bool capital = false) {
    constexpr std::array<const char*, 13> kWords{"zero", "one", "two", "three", "four", "five", "six",
                                                 "seven", "eight", "nine", "ten", "eleven", "twelve"};
    std::string word = n >= 0 && n < static_cast<int>(kWords.size()) ? kWords[static_cast<std::size_t>(n)]
                                                                      : std::to_string(n);
    if (capital && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

}  // namespace messages

#pragma once
// The stages of the operations. Each writes its own log entries and
// returns true on success; every failure is one entry and false. The split's
// stages share one ShareSet, made by the entry; the restore derives its own
// from the folder name it is given.
#include "passes/sink.h"
#include "passes/source.h"
#include "shareset/share_set.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The share set a split of FileName makes, in the shape asked for: in the
// working folder, or, with one place per share, share folder n inside the
// n-th. Places are checked before anything is made (one per share, each a
// folder, none holding its share folder already); a refusal is one entry,
// and nothing.
std::optional<share_set::ShareSet> ShareFoldersToMake(const std::string& FileName,
                                                      const std::vector<std::string>& places,
                                                      const share_set::Shape& shape = share_set::kDefaultShape);
bool CreateShareFolders(const share_set::ShareSet& set);
bool SplitFile(const share_set::ShareSet& set);
// SplitFile's work on a stream rather than the file of the set's name (a
// command's standard input): read once, hashed and split as a file is; its
// end is the stream's end, with nothing to compare it with, and its work is
// announced on the progress meter once it is read.
bool SplitStream(const share_set::ShareSet& set, Source& stream);
bool CombineAndVerifySplittedFiles(const share_set::ShareSet& set);
// A restore and a check read the share set the folder name stands for; a
// share that is not beside it is looked for in furtherFolders (see
// shareset/set_finder.h).
// restoreTo: the folder that receives the restored file (empty: the working
// folder); one that is not a folder or cannot take a file is refused before
// anything is read.
bool CombineFiles(const std::string& FolderName, const std::vector<std::string>& furtherFolders = {},
                  const std::string& restoreTo = {});
// CombineFiles's work with `stream` as the place of the restored file (a
// command's standard output), which cannot take back what it was given:
// the combination is proven in a pass that writes nothing, then opened
// again into the stream, whose second verdict is told too. Nothing is
// written beside the shares.
bool RestoreToStream(const std::string& FolderName, const std::vector<std::string>& furtherFolders, Sink& stream);

// What a check found: every share intact; the file can be restored but a
// share is damaged or missing; the file cannot be restored. Or the run was
// asked to stop before it found anything (its last entry says so).
enum class CheckResult { Intact, Restorable, Lost, Stopped };
// CHECK: tells every combination and every share's state; writes nothing.
// `advice` ends the entry of a set that can still be restored while a share
// is not intact: the front-end's words by default (it offers the rest
// itself), the command's own where it asks.
inline constexpr std::string_view kRestoreAndProtectAgain = "restore it and protect it again";
CheckResult CheckShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders = {},
                        std::string_view advice = kRestoreAndProtectAgain);

// What a repair came to: shares rebuilt and every combination verified;
// nothing to repair (nothing written); no key group and file group that
// restore (nothing written); a write failed (21: what was placed is whole);
// the verification after the repair failed (22). A stop ends it with the
// outcome of the step it was in.
enum class RepairResult { Repaired, NothingToRepair, Lost, WriteFailed, VerifyFailed };
// REPAIR: judges every share as CHECK does and rebuilds each key share and
// file share that is missing, damaged or a copy of another from a group of
// good shares of its kind (two, for two of three), then verifies every key group with every file group.
// Where the share folders found are kept apart (in more than one folder), a
// share folder that is gone is made again in the place repairTo names for it
// (one place a share folder to make, in the order of their numbers); without
// one, a place that holds another share folder of the set is refused before
// anything is written (kRepairNeedsPlace).
RepairResult RepairShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders = {},
                          const std::vector<std::string>& repairTo = {});

// UPDATE: the file protected again in place of its earlier share set. The
// replacement is planned from what is on disk: with no earlier share folder
// there it is a plain split (`split` set); with all of them there, the new
// set is made under marked folder names beside the old (`marked`), and only
// once it is verified is it put in their place. A refusal (earlier folders
// holding anything but this file's shares, only some of them found) is one
// entry, and nothing.
struct Replacement {
    bool split = false;                // no earlier set: split as SPLIT does, into `set`
    share_set::ShareSet set;           // where the share folders end up
    share_set::ShareSet marked;        // where the new set is made first
};
std::optional<Replacement> ReplacementToMake(const std::string& FileName, const std::vector<std::string>& places,
                                             const share_set::Shape& shape = share_set::kDefaultShape);
// Removes what a replacement made under its marked names (after a failure or
// a stop before it was put in place): the earlier set stays as it was.
void DiscardReplacement(const Replacement& r);
// Puts the verified new set in place of the earlier one and removes the
// earlier one. A failure part way is told, and finished by the next run.
bool PutReplacementInPlace(const Replacement& r);
// Finds share folders of the set FolderName belongs to, of that shape, that a
// replacement left under marked names (in the working folder and in
// furtherFolders), and finishes the replacement where its new set was
// verified, or undoes it. False, with an entry, when that fails.
bool FinishReplacement(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                       const share_set::Shape& shape = share_set::kDefaultShape);

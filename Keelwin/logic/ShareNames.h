#pragma once
// The share set's names as the front-end needs them before it starts the
// share tool: the share folders a split will make, and the file a restore
// will write. The names are the share tool's own rule (shareset/names.h),
// applied here to what is on disk, so that the user is asked before
// anything is overwritten or left half-made.
#include "shareset/names.h"
#include "shareset/shape.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// The share folders of a split of the named file, one for each share of
// the shape: Vesk1_, Vesk2_, ..., each followed by the name with every "."
// turned into "_".
std::vector<std::u16string> ShareFolderNames(const share_set::Shape& shape, std::u16string_view fileName);
// The share folders of the set the named share folder belongs to, as the
// tool finds them: Vesk1_, Vesk2_, ..., each followed by the part of the
// name after its first "_"; nothing when the name is not a share folder's
// (it begins with "Vesk" and holds a "_").
std::optional<std::vector<std::u16string>> SetFoldersOf(const share_set::Shape& shape,
                                                        std::u16string_view shareFolderName);

// What a restore finds on disk, relative to its working folder.
struct ShareFolderView {
    // Whether the folder holds a file of that name (names compare as the
    // file system compares them).
    std::function<bool(std::u16string_view folder, std::u16string_view file)> holds;
    // The names of the files in the folder; empty when there is no such
    // folder.
    std::function<std::vector<std::u16string>(std::u16string_view folder)> filesIn;
};

// The name of the file that a restore from the named share folder writes, or
// nothing when the name is not that of a share folder (it must begin with
// "Vesk" and hold a "_"; the tool then refuses it). The name is the folder
// name's part after its first "_" with every "_" turned into ".", unless no
// share file of the set goes by that name: then it is the name X of the share
// files S{n}10_X and F{n}10_X in the set's folders Vesk{n}_<part> (n = 1 to
// the shape's shares) whose X, with every "." turned into "_", is that part,
// when exactly one such X is there. So my_notes.txt, whose folders are
// Vesk1_my_notes_txt and so on, is restored under its own name.
std::optional<std::u16string> RestoredFileName(const share_set::Shape& shape, std::u16string_view folderName,
                                               const ShareFolderView& disk);

// Where a restore or a check started from the share folder shareFolderName
// (whose share files carry fileName) finds shares in a folder the user
// chose (a full path; the view takes full paths too): the folder itself
// when it holds a share file of the set, else those of the set's share
// folders (SetFoldersOf) inside it that hold one, as if each had been
// chosen; none when it holds neither.
std::vector<std::u16string> FoldersWithSharesOf(const share_set::Shape& shape, std::u16string_view chosen,
                                                std::u16string_view shareFolderName, std::u16string_view fileName,
                                                const ShareFolderView& disk);

// The kind of share whose letter a file's name begins with ("F" a file
// share, "S" a key share), as the front-end tells share files from others
// in a share folder; nothing for any other name. A rule of the share set's
// names kept here until the naming rule's header has it
// (share_set::names::kindOfShareFile).
std::optional<share_set::Kind> KindOfShareFile(std::u16string_view fileName);

}  // namespace keelwin

#pragma once
// The folder the share tool runs in, as the front-end uses it without ever
// making it its own current folder: the paths it reads there before a run
// (share folders, the file a restore writes), and whether Windows can start
// a process in it at all.
#include <cstddef>
#include <string>
#include <string_view>

namespace keelwin {

// The longest path of a folder, its closing backslash included, that
// Windows takes as a process's current folder: one less than MAX_PATH, the
// last character being the zero that ends it.
constexpr std::size_t kLongestCurrentFolder = 259;

// Whether the folder (a full path) can be a process's current folder. The
// system adds a closing backslash when the path lacks one, and that counts.
bool FitsAsCurrentFolder(std::u16string_view folder);

// The path of what the working folder holds under a relative name
// ("Vesk1_report_pdf", "Vesk1_report_pdf\\F110_report.pdf"): joined by one
// backslash, also to a drive's root ("D:\\").
std::u16string PathInFolder(std::u16string_view folder, std::u16string_view name);

// A path the tool named (relative to its working folder, or full; with "/"
// or "\\") as the user reads it: full, with backslashes.
std::u16string ShownPath(std::u16string_view workingFolder, std::u16string_view toolPath);

// The folder that holds a path: its part before the last separator; a drive's
// root as "D:\\" (not "D:", that drive's current folder).
std::u16string FolderPart(std::u16string_view path);

}  // namespace keelwin

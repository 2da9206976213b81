#include "logic/ErrorBoxes.h"

#include "logic/WorkingFolder.h"

#include <string>

namespace keelwin {

namespace {

// Error numbers of the system's, as the target's look-up reports them.
constexpr unsigned long kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kBadNetPath = 53,
                        kNotReady = 21, kBadNetName = 67;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// "Details: GetFileAttributes failed with error 2: The system cannot find
// the file specified." The system's text loses the line end it comes with.
std::u16string Detail(const SystemError& error) {
    std::u16string text = u"Details: ";
    text += error.call.empty() ? u"error " : error.call + u" failed with error ";
    text += Ascii(std::to_string(error.number));
    std::u16string said = error.text;
    while (!said.empty() && (said.back() == u'\r' || said.back() == u'\n' || said.back() == u' ')) said.pop_back();
    if (!said.empty()) text += u": " + said;
    return text;
}

}  // namespace

Problem TargetProblem(unsigned long error) {
    switch (error) {
    case kFileNotFound:
    case kPathNotFound:
    case kNotReady:
    case kBadNetPath:
    case kBadNetName: return Problem::TargetNotFound;
    case kAccessDenied: return Problem::TargetDenied;
    default: return Problem::TargetUnusable;
    }
}

Box ProblemBox(Problem problem, std::u16string_view subject, const SystemError& error) {
    const std::u16string path(subject);
    Box box{Severity::Error, {}, {}, {}};
    switch (problem) {
    case Problem::TargetNotFound:
        box.heading = u"Tessaron cannot find this file or folder";
        box.body = path + u"\nIt may have been moved, renamed or deleted, or be on a drive that is not connected.";
        break;
    case Problem::TargetDenied:
        box.heading = u"Tessaron may not open this file or folder";
        box.body = path + u"\nWindows denies access to it: ask whoever manages it for access, or copy it to a folder "
                          u"of your own.";
        break;
    case Problem::TargetUnusable:
        box.heading = u"Tessaron cannot open this file or folder";
        box.body = path + u"\nCheck the path and try again.";
        break;
    case Problem::FolderTooLong:
        box.heading = u"This folder's path is too long for Windows";
        box.body = path + u"\nTessaron works in the folder that holds the file or share folder, and Windows starts "
                          u"no program in a folder whose path is longer than " +
                   Ascii(std::to_string(kLongestCurrentFolder - 1)) +
                   u" characters. Move it to a folder with a shorter path, or give a folder on the way a shorter "
                   u"name.";
        break;
    case Problem::FolderUnusable:
        box.heading = u"Tessaron cannot work in this folder";
        box.body = path + u"\nCheck that it is there and that you may use it.";
        break;
    case Problem::ToolNotRegistered:
        box.heading = u"Tessaron is not installed correctly";
        box.body = u"Its share tool cannot be found: the installation names the tool's folder in the registry, "
                   u"and this is missing:\n" +
                   path + u"\nReinstall Tessaron.";
        break;
    case Problem::ToolNotStarted:
        box.heading = u"Tessaron is not installed correctly";
        box.body = u"Its share tool cannot be started:\n" + path + u"\nReinstall Tessaron.";
        break;
    case Problem::ToolNotPrepared:
        box.heading = u"Tessaron cannot start its share tool";
        box.body = u"Windows did not give it what a run needs. Close some programs and try again.";
        break;
    }
    box.body += u"\n" + Detail(error);
    return box;
}

}  // namespace keelwin

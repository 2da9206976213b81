#pragma once
// What the command line asks of the front-end: the target, whether to check
// or repair a share set rather than restore it, further share folders to look
// in, whether a file is protected to places of the user's choice, and
// whether a restore asks where to put the file.
// Kept apart from the Win32 parser so that it can be tested on any platform.
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

struct Launch {
    // The first plain argument that is not the folder of a /with; empty
    // when there is none (then nothing runs).
    std::u16string target;
    // /check: the share set of the target folder is checked, not restored.
    bool check = false;
    // The folder after each /with, in order: where the share tool also looks
    // for the set's shares.
    std::vector<std::u16string> shareFolders;
    // /repair: the damaged or lost shares of the target folder's set are
    // rebuilt from the others.
    bool repair = false;
    // /places, or any /to: the file is protected to three places, which the
    // user confirms in the places window first.
    bool places = false;
    // The folder after each /to, in order: the places the window's rows
    // start with (a row without one starts beside the file; a fourth and
    // later /to are ignored).
    std::vector<std::u16string> toFolders;
    // /restore-to: the target folder's set is restored into a folder that
    // the user chooses in the folder dialog, not beside the share folder.
    bool restoreTo = false;
};

// Takes the arguments one by one, as the framework's parser hands them on:
// a switch without its "-" or "/", flagged as such. Switches compare without
// regard to case; unknown ones are ignored, and so is a /with or a /to with
// no plain argument after it.
class LaunchArguments {
public:
    void Take(std::u16string_view argument, bool isSwitch);
    const Launch& Result() const { return launch_; }

private:
    Launch launch_;
    // The list that the next plain argument goes to, after a /with or a /to.
    std::vector<std::u16string>* folderFollows_ = nullptr;
};

}  // namespace keelwin

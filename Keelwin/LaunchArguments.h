#pragma once
// What the command line asks of the front-end: the target, whether to check
// a share set rather than restore it, and further share folders to look in.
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
};

// Takes the arguments one by one, as the framework's parser hands them on:
// a switch without its "-" or "/", flagged as such. Switches compare without
// regard to case; unknown ones are ignored, and so is a /with with no plain
// argument after it.
class LaunchArguments {
public:
    void Take(std::u16string_view argument, bool isSwitch);
    const Launch& Result() const { return launch_; }

private:
    Launch launch_;
    bool folderFollows_ = false;
};

}  // namespace keelwin

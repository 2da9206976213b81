#include "logic/LaunchArguments.h"

#include "logic/AsciiCase.h"

#include <algorithm>

namespace keelwin {

void LaunchArguments::Take(std::u16string_view argument, bool isSwitch) {
    if (isSwitch) {
        folderFollows_ = SameWithoutCase(argument, u"with") ? &launch_.shareFolders
                         : SameWithoutCase(argument, u"to") ? &launch_.toFolders
                                                       : nullptr;
        if (SameWithoutCase(argument, u"check")) launch_.check = true;
        if (SameWithoutCase(argument, u"repair")) launch_.repair = true;
        if (SameWithoutCase(argument, u"restore-to")) launch_.restoreTo = true;
        if (SameWithoutCase(argument, u"places") || SameWithoutCase(argument, u"to")) launch_.places = true;
        return;
    }
    if (folderFollows_) {
        folderFollows_->emplace_back(argument);
        folderFollows_ = nullptr;
    } else if (launch_.target.empty()) {
        launch_.target = argument;
    }
}

}  // namespace keelwin

#include "logic/LaunchArguments.h"

#include <algorithm>

namespace keelwin {

namespace {

bool SameSwitch(std::u16string_view argument, std::u16string_view name) {
    return std::ranges::equal(argument, name, [](char16_t a, char16_t b) {
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        return a == b;
    });
}

}  // namespace

void LaunchArguments::Take(std::u16string_view argument, bool isSwitch) {
    if (isSwitch) {
        folderFollows_ = SameSwitch(argument, u"with") ? &launch_.shareFolders
                         : SameSwitch(argument, u"to") ? &launch_.toFolders
                                                       : nullptr;
        if (SameSwitch(argument, u"check")) launch_.check = true;
        if (SameSwitch(argument, u"repair")) launch_.repair = true;
        if (SameSwitch(argument, u"restore-to")) launch_.restoreTo = true;
        if (SameSwitch(argument, u"places") || SameSwitch(argument, u"to")) launch_.places = true;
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

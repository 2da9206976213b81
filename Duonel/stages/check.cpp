// CHECK: what a stored share set still holds, told share by share, before
// more shares go bad and the file is lost. The survey (survey.h) reads and
// judges every share; a verdict of intact for all of them (six, for two of
// three) needs every key group and every file group to pass. CHECK writes
// nothing.
#include "messages/messages.h"
#include "report/log.h"
#include "stages/stages.h"
#include "stages/survey.h"

CheckResult CheckShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                        std::string_view advice) {
    auto& log = tlog::tool();
    const SurveyResult found = SurveyShares(FolderName, furtherFolders);
    if (found.end == SurveyResult::End::Stopped) return CheckResult::Stopped;
    if (found.end == SurveyResult::End::NoSet) return CheckResult::Lost;
    const Survey& survey = *found.survey;
    if (!survey.restorable()) {
        log.printf("\tThe file cannot be restored from these shares");
        return CheckResult::Lost;
    }
    if (survey.intact()) {
        const share_set::Shape& shape = survey.set.shape();
        log.printf("\tAll %s shares are intact: any %s share folders restore the file",
                   {messages::countWord(shape.setShares()), messages::countWord(shape.threshold)});
        return CheckResult::Intact;
    }
    log.printf("\tThe file can still be restored, but %s damaged or missing: %s", {sharesNotIntact(survey), advice});
    return CheckResult::Restorable;
}

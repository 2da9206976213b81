// CHECK: what a stored share set still holds, told share by share, before a
// second share goes bad and the file is lost. The survey (survey.h) reads and
// judges every share; a verdict of intact for all six needs all three key
// pairs and all three file pairs to pass. CHECK writes nothing.
#include "report/log.h"
#include "stages/stages.h"
#include "stages/survey.h"

CheckResult CheckShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders) {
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
        log.printf("\tAll six shares are intact: any two share folders restore the file");
        return CheckResult::Intact;
    }
    log.printf("\tThe file can still be restored, but %s damaged or missing: restore it and protect it again",
               {sharesNotIntact(survey)});
    return CheckResult::Restorable;
}

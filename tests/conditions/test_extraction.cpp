// "조합 추출 하기" as one decision per step, and the search prelude the front ends share.

#include "extractionplan.h"
#include "searchprelude.h"

#include <gtest/gtest.h>

using namespace conditions;

namespace {

// Levels as the service sends them: 3 searches, 4 takes package samples, 5 chooses the mode,
// anything else (2, 0, 7) extracts nothing.
ExtractionState Member(int level)
{
    ExtractionState s;
    s.level = level;
    return s;
}

ExtractionState WithPackage(ExtractionState s, std::optional<int> recommendCount, bool loaded = true)
{
    s.fileId = 17;
    s.packageLoaded = loaded;
    s.recommendCount = recommendCount;
    return s;
}

} // namespace

TEST(ExtractionPlan, OneDecisionPerState)
{
    using Step = ExtractionStep;
    ExtractionState tooFew = Member(3);
    tooFew.poolCount = 5;
    tooFew.edit_sno = 6;
    ExtractionState justEnough = tooFew;
    justEnough.poolCount = 6;
    justEnough.edit_eno = 6;
    ExtractionState sixConfirmed = justEnough;
    sixConfirmed.allSixConfirmed = true;
    ExtractionState sixDeclined = justEnough;
    sixDeclined.allSixConfirmed = false;
    ExtractionState sixNotAll = justEnough; // 6..5 is not "all six from the pool"
    sixNotAll.edit_eno = 5;
    ExtractionState tooFewPackage = WithPackage(Member(4), 5);
    tooFewPackage.poolCount = 0;
    const auto mode = [](ModeChoice choice) {
        ExtractionState s = WithPackage(Member(5), 3);
        s.mode = choice;
        return s;
    };
    const ExtractionState noFile = [] {
        ExtractionState s = WithPackage(Member(4), 5);
        s.fileId = 0;
        return s;
    }();

    const struct {
        const char* what;
        ExtractionState state;
        Step step;
    } cases[] = {
        {"pool below its range: refused before anything, whatever the level", tooFew, Step::RefusePool},
        {"the rule holds for a package member too", tooFewPackage, Step::RefusePool},
        {"all six from the pool is asked first", justEnough, Step::ConfirmAllSix},
        {"... and a no stops", sixDeclined, Step::Stop},
        {"... and a yes goes on", sixConfirmed, Step::ConditionSearch},
        {"6..5 asks nothing", sixNotAll, Step::ConditionSearch},
        {"level 3 without a package", Member(3), Step::ConditionSearch},
        {"level 3 with a package asks the count too", WithPackage(Member(3), std::nullopt), Step::AskRecommendCount},
        {"level 3 searches whatever the count", WithPackage(Member(3), 0), Step::ConditionSearch},
        {"level 4 without a package", Member(4), Step::Unavailable},
        {"level 4, package named but not arrived", WithPackage(Member(4), std::nullopt, false), Step::Unavailable},
        {"level 4, no file id", noFile, Step::Unavailable},
        {"level 4 asks the count", WithPackage(Member(4), std::nullopt), Step::AskRecommendCount},
        {"level 4, none of the package may be shown", WithPackage(Member(4), 0), Step::Unavailable},
        {"level 4 samples the package", WithPackage(Member(4), 5), Step::PackageSample},
        {"level 5 without a package", Member(5), Step::Unavailable},
        {"level 5, none may be shown", WithPackage(Member(5), 0), Step::Unavailable},
        {"level 5 asks the mode", WithPackage(Member(5), 3), Step::AskMode},
        {"mode: conditions", mode(ModeChoice::ConditionSearch), Step::ConditionSearch},
        {"mode: package", mode(ModeChoice::PackageSample), Step::PackageSample},
        {"mode: package + conditions", mode(ModeChoice::PackageSearch), Step::PackageSearch},
        {"mode: cancelled", mode(ModeChoice::Cancelled), Step::Stop},
        {"level 2", Member(2), Step::Unavailable},
        {"level 2 with a package still asks the count", WithPackage(Member(2), std::nullopt), Step::AskRecommendCount},
        {"level 2 with a count", WithPackage(Member(2), 9), Step::Unavailable},
        {"an unknown level is level 2", Member(7), Step::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanExtraction(c.state), c.step);
    }
}

TEST(SearchPrelude, TheRequestSearchesTheScriptItCarries)
{
    ConditionSettings s;
    s.chk_grp2[3] = false;      // a group of excluded final digits
    s.list_grp6 = kUserSetting; // the fixed/long-absent group, with both lists
    s.fix_no = QStringLiteral("1,2,3");
    s.cool_no = QStringLiteral("4,5");
    s.special.chkg_grp3[1] = true; // a special pass that takes part
    s.extra.excludeWinners = true;
    const search::PastDraws past = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    const ConditionSearchPrelude p = PrepareConditionSearch(s, past);
    EXPECT_EQ(p.request.script, p.script.lines);
    EXPECT_EQ(p.script.ALL_FILTER_CNT, 7); // bands, digits, repeats, odd:even, low:high, fixed/absent, pool
    EXPECT_EQ(p.request.specials.extra.pastDraws, past);
    EXPECT_FALSE(p.request.specials.expertSetting);
    EXPECT_EQ(p.request.requiredCount, 7 + 2); // the groups, the consecutive pass, the past winners
}

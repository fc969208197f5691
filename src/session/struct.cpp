#include "struct.h"

namespace session {

void ApplyLoginDefaults(TCUST_INFO& rec)
{
    rec.login_id = QStringLiteral("FREE");
    rec.username = QStringLiteral("무료사용자");
    rec.nickname = QStringLiteral("무료사용자");
    rec.level = 2;
    rec.view_recno = 0;
    rec.view_fix_cool_no = false;
    rec.file_id = 0;
    rec.recommend_johap_no = -1;
    rec.recommend_recno = 0;
}

qint32 EffectiveLevel(qint32 level)
{
    return (level == 3 || level == 4 || level == 5) ? level : 2;
}

LevelRights RightsOf(qint32 level)
{
    LevelRights r;
    switch (EffectiveLevel(level)) {
    case 3:
        r.takesAnswerLine2 = true;
        r.loadsConditionSettings = true;
        r.enablesConditionPanels = true;
        r.conditionSearch = true;
        break;
    case 4:
        r.takesPackageIdentity = true;
        r.packageOnlyInputs = true;
        r.packageExtraction = true;
        break;
    case 5:
        r.takesAnswerLine2 = true;
        r.takesPackageIdentity = true;
        r.loadsConditionSettings = true;
        r.enablesConditionPanels = true;
        r.conditionSearch = true;
        r.packageExtraction = true;
        r.choosesMode = true;
        break;
    default:
        break;
    }
    return r;
}

} // namespace session

#include "struct.h"

#include <gtest/gtest.h>

TEST(SessionRecord, ZeroedAtCreationAndLoginDefaults)
{
    TCUST_INFO rec = session::ZeroedRecord();
    EXPECT_TRUE(rec.login_id.isEmpty());
    EXPECT_EQ(rec.level, 0);
    EXPECT_EQ(rec.recommend_johap_no, 0);

    session::ApplyLoginDefaults(rec);
    EXPECT_EQ(rec.login_id, QStringLiteral("FREE"));
    EXPECT_EQ(rec.username, QStringLiteral("무료사용자"));
    EXPECT_EQ(rec.nickname, QStringLiteral("무료사용자"));
    EXPECT_EQ(rec.level, 2);
    EXPECT_EQ(rec.file_id, 0);
    EXPECT_EQ(rec.recommend_johap_no, -1);
    EXPECT_EQ(rec.recommend_recno, 0);
}

TEST(SessionRecord, CopyIsIndependent)
{
    TCUST_INFO login;
    login.fix_no = QStringLiteral("1,2,3");
    login.file_id = 7;
    TCUST_INFO main = login;
    main.file_id = 0;
    main.recommend_recno = 10;
    main.fix_no += QStringLiteral(",4");
    EXPECT_EQ(login.file_id, 7);
    EXPECT_EQ(login.recommend_recno, 0);
    EXPECT_EQ(login.fix_no, QStringLiteral("1,2,3"));
}

TEST(UserLevels, TableOfRights)
{
    struct Row {
        int level;
        bool line2, pkg, panels, pkgOnly, search, extract, dialog;
    };
    const Row rows[] = {
        {2, false, false, false, false, false, false, false},  {0, false, false, false, false, false, false, false},
        {-1, false, false, false, false, false, false, false}, {6, false, false, false, false, false, false, false},
        {3, true, false, true, false, true, false, false},     {4, false, true, false, true, false, true, false},
        {5, true, true, true, false, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        const auto g = session::RightsOf(r.level);
        EXPECT_EQ(g.takesAnswerLine2, r.line2);
        EXPECT_EQ(g.takesPackageIdentity, r.pkg);
        EXPECT_EQ(g.enablesConditionPanels, r.panels);
        EXPECT_EQ(g.loadsConditionSettings, r.panels);
        EXPECT_EQ(g.packageOnlyInputs, r.pkgOnly);
        EXPECT_EQ(g.conditionSearch, r.search);
        EXPECT_EQ(g.packageExtraction, r.extract);
        EXPECT_EQ(g.choosesMode, r.dialog);
    }
}

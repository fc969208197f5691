#include "summary.h"

#include <QStringList>

namespace analysis {
namespace {

// The checked ratios of a row of seven boxes 6:0 .. 0:6, as "5:1, 4:2" (or empty when all are checked).
QString Ratios(const std::array<bool, 7>& checked)
{
    QStringList on;
    for (int i = 0; i < 7; ++i)
        if (checked[static_cast<size_t>(i)])
            on << QStringLiteral("%1:%2").arg(6 - i).arg(i);
    if (on.size() == 7)
        return {};
    return on.isEmpty() ? QStringLiteral("없음") : on.join(QStringLiteral(", "));
}

} // namespace

QString SettingsSummary(const conditions::ConditionSettings& s)
{
    QStringList parts;
    QStringList bands;
    for (int b = 0; b < 5; ++b)
        bands << QStringLiteral("%1~%2")
                     .arg(s.edit_grp1_s[static_cast<size_t>(b)])
                     .arg(s.edit_grp1_e[static_cast<size_t>(b)]);
    parts << QStringLiteral("번호대 ") + bands.join(QStringLiteral("·"));
    QStringList excluded;
    for (int d = 0; d < 10; ++d)
        if (!s.chk_grp2[static_cast<size_t>(d)])
            excluded << QString::number(d);
    if (!excluded.isEmpty())
        parts << QStringLiteral("끝수 %1 제외").arg(excluded.join(QLatin1Char(',')));
    if (const QString odd = Ratios(s.chk_grp4); !odd.isEmpty())
        parts << QStringLiteral("홀짝 ") + odd;
    if (const QString low = Ratios(s.chk_grp5); !low.isEmpty())
        parts << QStringLiteral("저고 ") + low;
    static const char* kRuns[3] = {"0", "1", "2"};
    QStringList runs;
    for (int i = 0; i < 3; ++i)
        if (s.special.chkg_grp3[static_cast<size_t>(i)])
            runs << QString::fromLatin1(kRuns[i]);
    if (!runs.isEmpty())
        parts << QStringLiteral("연번 %1개").arg(runs.join(QLatin1Char('/')));
    int pool = 0;
    for (bool on : s.no_check)
        pool += on ? 1 : 0;
    parts << QStringLiteral("풀 %1개 중 %2~%3개").arg(pool).arg(s.edit_sno).arg(s.edit_eno);
    const conditions::ExtraSettings& x = s.extra;
    if (x.sumMin != search::kSumLowest || x.sumMax != search::kSumHighest)
        parts << QStringLiteral("합계 %1~%2").arg(x.sumMin).arg(x.sumMax);
    if (x.acMin != search::kAcLowest || x.acMax != search::kAcHighest)
        parts << QStringLiteral("AC %1~%2").arg(x.acMin).arg(x.acMax);
    if (x.excludeWinners)
        parts << QStringLiteral("역대 1등 제외");
    if (x.maxShared != search::kSharedAll)
        parts << QStringLiteral("과거 당첨과 %1개 이하 일치").arg(x.maxShared);
    return parts.join(QStringLiteral(", "));
}

QString ZeroCountText(const ConditionAnalysis& analysis)
{
    QStringList alone;
    for (const ConditionRow& row : analysis.rows)
        if (row.combinations == 0)
            alone << row.name;
    if (alone.isEmpty())
        return QStringLiteral("조건 만족 조합 0: 조건들이 함께 모든 조합을 걸러냄");
    return QStringLiteral("조건 만족 조합 0: %1 조건만으로 0개").arg(alone.join(QStringLiteral(", ")));
}

} // namespace analysis

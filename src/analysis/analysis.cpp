#include "analysis.h"

#include "conditiontable.h"
#include "display.h"
#include "extractionplan.h"
#include "searchprelude.h"

#include <algorithm>
#include <cmath>

namespace analysis {
namespace {

Outcome::Status StatusOf(search::ConditionCount::Status s)
{
    switch (s) {
    case search::ConditionCount::Status::Done:
        return Outcome::Status::Done;
    case search::ConditionCount::Status::Cancelled:
        return Outcome::Status::Cancelled;
    case search::ConditionCount::Status::ScriptRejected:
        return Outcome::Status::Failed;
    }
    return Outcome::Status::Failed;
}

QString ScriptFailure(const std::string& error)
{
    return QStringLiteral("조건을 읽을 수 없습니다 (%1)").arg(QString::fromStdString(error));
}

// A refusal, when there is a reason to refuse; true when there is one.
bool Refuse(Outcome& out, QString reason)
{
    if (reason.isEmpty())
        return false;
    out.status = Outcome::Status::Refused;
    out.reason = std::move(reason);
    return true;
}

// The status of a count, with a malformed script's reason; true when the count is done.
bool Settle(Outcome& out, search::ConditionCount::Status status, const std::string& error)
{
    out.status = StatusOf(status);
    if (status == search::ConditionCount::Status::ScriptRejected)
        out.reason = ScriptFailure(error);
    return out.status == Outcome::Status::Done;
}

// Progress of a part of the work: from..to of the whole (per mille).
search::SearchControl Part(const search::SearchControl& control, int from, int to)
{
    search::SearchControl part;
    part.cancel = control.cancel;
    part.context = control.context;
    if (control.progress)
        part.progress = [&control, from, to](int permille) { control.progress(from + (to - from) * permille / 1000); };
    return part;
}

// The request as it judges the draws themselves: each against the draws before it.
search::SearchRequest BackTestRequest(search::SearchRequest request)
{
    request.specials.extra.backTest = true;
    return request;
}

} // namespace

QString SearchRefusalOf(const conditions::ConditionSettings& settings)
{
    if (conditions::ExpertSettingLacksNumbers(settings))
        return QStringLiteral("전문가 설정에 필요한 당번수/미출수가 없습니다");
    return {};
}

QString ExtractionRefusalOf(const conditions::ConditionSettings& settings)
{
    if (conditions::PoolTooSmall(conditions::PoolCount(settings.no_check), settings.edit_sno))
        return QStringLiteral("조합으로 구성할 숫자가 부족합니다");
    return SearchRefusalOf(settings);
}

search::PastDraws PastDrawsOf(const std::vector<draws::Draw>& draws)
{
    search::PastDraws out;
    out.reserve(draws.size());
    for (const draws::Draw& d : draws)
        out.push_back(d.numbers);
    return out;
}

search::SearchRequest RequestOf(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws)
{
    return conditions::PrepareConditionSearch(settings, PastDrawsOf(draws)).request;
}

LiveCount CountLive(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws,
                    const search::SearchControl& control)
{
    LiveCount count;
    if (Refuse(count, ExtractionRefusalOf(settings)))
        return count;
    const search::ConditionCount c =
        search::CountFullTableConditions(RequestOf(settings, draws), search::CountGoal::Found, control);
    Settle(count, c.status, c.error);
    count.found = c.found;
    return count;
}

QString LiveCountText(const LiveCount& count)
{
    switch (count.status) {
    case Outcome::Status::Done:
        return QStringLiteral("조건 만족 조합 %1 / %2 (%3)")
            .arg(CountText(count.found), CountText(search::kFullTableCount),
                 PercentText(count.found, search::kFullTableCount));
    case Outcome::Status::Refused:
        return QStringLiteral("추출 불가: %1").arg(count.reason);
    case Outcome::Status::Failed:
        return QStringLiteral("조건 만족 조합: 계산할 수 없습니다");
    case Outcome::Status::Cancelled:
        break;
    }
    return {};
}

ConditionAnalysis Analyse(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws,
                          const search::SearchControl& control)
{
    ConditionAnalysis a;
    a.drawCount = static_cast<int>(draws.size());
    if (Refuse(a, SearchRefusalOf(settings)))
        return a;
    const conditions::ConditionSearchPrelude prelude = conditions::PrepareConditionSearch(settings, PastDrawsOf(draws));
    const search::SearchRequest& request = prelude.request;

    const search::ConditionCount counts =
        search::CountFullTableConditions(request, search::CountGoal::PerCondition, Part(control, 0, 950));
    if (!Settle(a, counts.status, counts.error))
        return a;
    const std::vector<std::uint8_t> records = draws::DrawRecords(draws);
    const search::RecordVerdicts verdicts = search::JudgeRecords(
        BackTestRequest(request), search::ByteArray(records.begin(), records.end()), Part(control, 950, 1000));
    if (!Settle(a, verdicts.status, verdicts.error))
        return a;

    for (size_t k = 0; k < counts.conditions.size(); ++k) {
        ConditionRow row;
        row.id = counts.conditions[k].id;
        row.name = conditions::ConditionName(row.id);
        row.combinations = counts.alone[k];
        row.draws = static_cast<int>(std::count(verdicts.meets[k].begin(), verdicts.meets[k].end(), 1));
        a.rows.push_back(row);
    }
    a.combinations = counts.found;
    for (size_t i = 0; i < draws.size(); ++i) {
        DrawVerdict v;
        v.draw = draws[i];
        v.passed = verdicts.passed[i] != 0;
        for (size_t k = 0; k < verdicts.meets.size(); ++k)
            if (!verdicts.meets[k][i])
                v.missed.push_back(static_cast<int>(k));
        a.drawsKept += v.passed ? 1 : 0;
        a.verdicts.push_back(std::move(v));
    }
    return a;
}

LiveCount LiveCountOf(const conditions::ConditionSettings& settings, const ConditionAnalysis& analysis)
{
    LiveCount count;
    if (Refuse(count, ExtractionRefusalOf(settings)))
        return count;
    count.status = analysis.status;
    count.reason = analysis.reason;
    count.found = analysis.combinations;
    return count;
}

BackTest RunBackTest(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws,
                     const search::SearchControl& control)
{
    BackTest t;
    t.drawCount = static_cast<int>(draws.size());
    if (Refuse(t, SearchRefusalOf(settings)))
        return t;
    const std::vector<std::uint8_t> records = draws::DrawRecords(draws);
    const search::RecordVerdicts verdicts = search::JudgeRecords(
        BackTestRequest(RequestOf(settings, draws)), search::ByteArray(records.begin(), records.end()), control);
    if (!Settle(t, verdicts.status, verdicts.error))
        return t;
    for (size_t i = 0; i < draws.size(); ++i)
        if (verdicts.passed[i])
            t.passed.push_back(draws[i]);
    return t;
}

QString CountText(std::int64_t n)
{
    return QString::fromStdString(results::GroupedCount(n));
}

QString PercentText(std::int64_t part, std::int64_t whole)
{
    if (whole <= 0)
        return QStringLiteral("-");
    if (part <= 0)
        return QStringLiteral("0 %");
    if (part >= whole)
        return QStringLiteral("100 %");
    const double v = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    const int decimals = v >= 0.1 ? 1 : std::clamp(static_cast<int>(std::ceil(-std::log10(v))) + 1, 2, 9);
    QString text = QString::number(v, 'f', decimals);
    if (text == QStringLiteral("100.0"))
        text = QStringLiteral("99.9"); // not every one
    return text + QStringLiteral(" %");
}

double KeptRatio(std::int64_t combinations, int drawsKept, int drawCount)
{
    if (combinations <= 0 || drawCount <= 0)
        return -1;
    return (static_cast<double>(drawsKept) / drawCount) /
           (static_cast<double>(combinations) / static_cast<double>(search::kFullTableCount));
}

QString RatioText(double ratio)
{
    if (ratio < 0)
        return QStringLiteral("-");
    return QString::number(ratio, 'f', 2) + QStringLiteral("배");
}

QStringList MissedNames(const ConditionAnalysis& analysis, const DrawVerdict& verdict)
{
    QStringList names;
    for (int k : verdict.missed)
        names << analysis.rows[static_cast<size_t>(k)].name;
    return names;
}

} // namespace analysis

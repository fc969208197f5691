#pragma once
// What the member's conditions do, answered without a search: how many of the full table's
// combinations they leave (the live count), how much each condition costs on its own, and how the
// real past draws would have fared (the back-test). The windows and quibrant-cli only show what
// these functions return; every text a member reads here is Korean.

#include "conditioncount.h"
#include "draws.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace analysis {

// Why the condition search would not start for these settings, or an empty text: the expert
// setting without fixed or long-absent numbers.
QString SearchRefusalOf(const conditions::ConditionSettings& settings);
// Why "조합 추출 하기" would refuse them before any search, or an empty text: fewer pool numbers
// than the pool range starts at, or the search's own refusal.
QString ExtractionRefusalOf(const conditions::ConditionSettings& settings);

struct Outcome {
    enum class Status {
        Done,
        Refused,   // reason: why the search would not run
        Cancelled, // a newer request took its place
        Failed,    // reason: the script could not be read
    } status = Status::Done;
    QString reason;
};

// The live count: the full-table combinations that meet the settings' conditions, exactly what a
// condition search over the full table reports as found; Refused where the extraction would refuse.
struct LiveCount : Outcome {
    std::int64_t found = 0;
};
// `draws` are the past draws the extra conditions are held against.
LiveCount CountLive(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws,
                    const search::SearchControl& control = {});

// "조건 만족 조합 2,413,311 / 8,145,060 (29.6 %)", or the reason the count is not shown.
QString LiveCountText(const LiveCount& count);

struct ConditionRow {
    search::ConditionId id{};
    QString name;                  // conditions::ConditionName(id)
    std::int64_t combinations = 0; // full-table combinations that meet this condition alone
    int draws = 0;                 // past draws that meet it alone
};

struct DrawVerdict {
    draws::Draw draw;
    bool passed = false;     // meets every condition: a package search over the draws finds it
    std::vector<int> missed; // rows of the conditions it does not meet
};

struct ConditionAnalysis;
// The names of the conditions a draw missed, in the analysis' row order.
QStringList MissedNames(const ConditionAnalysis& analysis, const DrawVerdict& verdict);

struct ConditionAnalysis : Outcome {
    std::vector<ConditionRow> rows;
    std::int64_t combinations = 0; // meet every condition (the live count)
    int drawsKept = 0;             // past draws that meet every condition
    int drawCount = 0;
    std::vector<DrawVerdict> verdicts; // every draw, in draw order
};

// Every condition alone over the full table and over the draws, all together, and each draw's
// verdict; Refused where the search would not start. Takes about as long as one condition search
// over the full table. The extra conditions hold the full table against all the draws, and each
// draw against the draws before it (what was known when it was drawn): a draw is never dropped
// for being equal to itself.
ConditionAnalysis Analyse(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws,
                          const search::SearchControl& control = {});

// The live count an analysis of these settings gives (Refused where the extraction would refuse).
LiveCount LiveCountOf(const conditions::ConditionSettings& settings, const ConditionAnalysis& analysis);

// The back-test alone: the draws that meet every condition, in draw order (each held against the
// draws before it, as in Analyse).
struct BackTest : Outcome {
    std::vector<draws::Draw> passed;
    int drawCount = 0;
};
BackTest RunBackTest(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws,
                     const search::SearchControl& control = {});

// Texts of the numbers: thousands separators ("8,145,060"); a share in per cent with one decimal,
// or with two significant digits below 0.1 % ("29.6 %", "0.045 %", "0 %", "100 %"); how many
// times better than chance the past draws were kept ("1.78배", or "-" without any combination).
QString CountText(std::int64_t n);
QString PercentText(std::int64_t part, std::int64_t whole);
// (drawsKept / drawCount) / (combinations / 8,145,060); negative when it is not defined.
double KeptRatio(std::int64_t combinations, int drawsKept, int drawCount);
QString RatioText(double ratio);

// The condition search's request for these settings (script, special and extra conditions,
// required count), the extras held against `draws`.
search::SearchRequest RequestOf(const conditions::ConditionSettings& settings, const std::vector<draws::Draw>& draws);
// The six numbers of each draw, as the search holds lines against them.
search::PastDraws PastDrawsOf(const std::vector<draws::Draw>& draws);

} // namespace analysis

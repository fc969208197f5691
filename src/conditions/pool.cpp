#include "pool.h"

#include "textsplit.h"

#include <algorithm>

namespace conditions {

int PoolCount(const Pool& pool)
{
    return int(std::count(pool.begin(), pool.end(), true));
}

void ApplyPoolMenuAction(Pool& pool, int tag)
{
    static constexpr int kBands[5][2] = {{0, 8}, {9, 18}, {19, 28}, {29, 38}, {39, 44}};
    if (tag == kTagSelectAll) {
        pool.fill(true);
    } else if (tag == kTagClearAll) {
        pool.fill(false);
    } else if (tag >= kTagBand1 && tag <= kTagBand40) {
        const auto& band = kBands[tag - kTagBand1];
        for (int i = band[0]; i <= band[1]; ++i)
            pool[i] = !pool[i];
    }
}

std::vector<int> ExpertNumbers(const QString& best_no)
{
    std::vector<std::u16string> pieces;
    search::SplitAtChars(u",\r\n", u"", best_no.toStdU16String(), pieces);
    std::vector<int> numbers;
    for (const auto& piece : pieces) {
        int n = 0;
        if (!search::TryParseInt(piece, n))
            n = 0;
        if (n >= 1 && n <= 45)
            numbers.push_back(n);
    }
    return numbers;
}

void CheckExpertNumbers(Pool& pool, const QString& best_no)
{
    for (int n : ExpertNumbers(best_no))
        pool[n - 1] = true;
}

Pool InitialPool(const QString& best_no)
{
    Pool pool{};
    if (best_no.isEmpty()) {
        pool.fill(true);
        return pool;
    }
    CheckExpertNumbers(pool, best_no);
    return pool;
}

ExpertButtonStep ExpertButtonPlan(int level, const QString& best_no)
{
    if (level == 4)
        return ExpertButtonStep::Ignore;
    if (best_no.isEmpty())
        return ExpertButtonStep::NoExpertNumbers;
    return ExpertButtonStep::AskWhetherToClear;
}

} // namespace conditions

// The candidate lines of a wheel request: which fit, the index from t-sets to candidates, and the
// sets no candidate can keep.

#include "cover.h"

namespace wheels::detail {

// A candidate is kept only if each number is in 1..45, appears once, and is either a key or mapped
// by elementOf, and if the line holds every key.
void IndexCandidates(const WheelRequest& request, std::uint64_t keyMask, const int* elementOf, Tables& tables)
{
    const Shape& s = tables.s;
    for (const Line& line : request.candidates) {
        std::uint64_t mask = 0;
        bool fits = true;
        for (std::uint8_t x : line) {
            // Number x uses bit x, so bit 0 stays unused. A number already in mask marks the line
            // as unfit.
            fits = fits && x >= 1 && x <= 45 && !(mask & (std::uint64_t{1} << x));
            if (fits)
                mask |= std::uint64_t{1} << x;
            fits = fits && ((keyMask >> x) & 1 || elementOf[x] >= 0);
        }
        if (fits && (mask & keyMask) == keyMask)
            tables.candidates.push_back(FromNumbers(line, elementOf));
    }
    // Which t-sets some candidate holds, and (when it fits) which candidates hold each.
    const std::size_t tsets = Choose(s.v, s.t);
    // rowCount[r] counts how many candidates hold the t-set of rank r. It is filled even when the
    // index below is skipped.
    std::vector<std::uint32_t> rowCount(tsets + 1, 0);
    auto forEachT = [&](const LineState& c, auto&& f) {
        for (const Elements& a : tables.coverA[s.t]) {
            std::uint8_t q[6];
            for (int i = 0; i < s.t; ++i)
                q[i] = c.e[a[static_cast<std::size_t>(i)]];
            f(Rank(q, s.t));
        }
    };
    for (const LineState& c : tables.candidates)
        forEachT(c, [&](std::uint32_t r) { ++rowCount[r]; });
    const std::size_t entries = tables.candidates.size() * tables.coverA[s.t].size();
    if (entries <= kMaxIndexEntries && !tables.candidates.empty()) {
        // This builds prefix sums over rowCount. For example, counts {2,0,3} give rowStart
        // {0,2,2,5}, and row r's candidates lie in rowItems[rowStart[r], rowStart[r+1]).
        tables.rowStart.assign(tsets + 1, 0);
        for (std::size_t r = 0; r < tsets; ++r)
            tables.rowStart[r + 1] = tables.rowStart[r] + rowCount[r];
        tables.rowItems.resize(entries);
        // fill[r] is the next free slot of row r. It starts at rowStart[r] and ends at
        // rowStart[r+1] once all candidates are placed.
        std::vector<std::uint32_t> fill(tables.rowStart.begin(), tables.rowStart.end() - 1);
        for (std::uint32_t i = 0; i < tables.candidates.size(); ++i)
            forEachT(tables.candidates[i], [&](std::uint32_t r) { tables.rowItems[fill[r]++] = i; });
        tables.indexed = true;
    }
    const std::vector<Elements> inSet = Subsets(s.m, s.t);
    for (std::uint32_t set = 0; set < tables.sets; ++set) {
        std::uint8_t e[6];
        Unrank(set, s.m, e);
        bool keepable = false;
        for (const Elements& a : inSet) {
            std::uint8_t q[6];
            for (int i = 0; i < s.t; ++i)
                q[i] = e[a[static_cast<std::size_t>(i)]];
            // This uses rowCount rather than the index, so phantom detection works whether or not
            // the index was built.
            if (rowCount[RankSorted(q, s.t)] > 0) {
                keepable = true;
                break;
            }
        }
        // A set is recorded as phantom when none of its t-subsets appears in any candidate.
        if (!keepable)
            tables.phantom.push_back(set);
    }
}

} // namespace wheels::detail

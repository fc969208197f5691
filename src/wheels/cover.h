#pragma once
// The working state of one wheel search (internal to qb_wheels): element indices 0..v-1 of the
// non-key pool, lines of b = 6 - k elements, the guarantee t - k if m - k (see wheel.h).
//
// A Cover holds a worker's lines, for every m-set how many of them keep it, the list of the sets
// none keeps, and the weights and tabu of the weighted local search. Its moves are described at
// each member; generator.cpp runs the workers, their epochs and the joined start.

#include "combinatorics.h"
#include "wheel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <tuple>
#include <vector>

namespace wheels::detail {

using Elements = std::array<std::uint8_t, 6>;

struct Shape {
    int v = 0; // elements
    int b = 0; // line size
    int t = 0;
    int m = 0;
};

// SplitMix64: small, fast and the same on every platform.
struct Rng {
    std::uint64_t state;
    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t Below(std::size_t n)
    {
        return static_cast<std::uint32_t>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

struct LineState {
    Elements e{}; // the first b hold the line's elements, in no order
    std::uint64_t mask = 0;
};

// What every worker reads and none changes.
struct Tables {
    Shape s;
    std::vector<Elements> diffA, diffR;         // (t-1)-subsets of b-1, (m-t)-subsets of v-b-1
    std::vector<Elements> coverA[7], coverR[7]; // i-subsets of b, (m-i)-subsets of v-b
    std::vector<std::uint32_t> phantom;         // sets no candidate can keep: counted as kept once
    // Candidate lines and, per t-set, the candidates holding it (compressed rows).
    std::vector<LineState> candidates;
    std::vector<std::uint32_t> rowStart, rowItems;
    bool indexed = false;
    std::uint64_t sets = 0;
    // Set for requests a start joined from smaller wheels may help: makes that start (elements),
    // empty when it could not; the first worker calls it once its greedy wheel is saved.
    std::function<std::vector<LineState>()> joinedStart;
};

inline constexpr std::uint64_t kEpochWork = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kCheckWork = 4096;
// Moves of the weighted search on one number of lines before it starts afresh from random lines.
inline constexpr std::uint64_t kPatienceMoves = 30000;
inline constexpr std::uint64_t kPatiencePerLine = 500;
inline constexpr std::size_t kMaxIndexEntries = std::size_t{24} << 20;

class Cover {
public:
    Cover(const Tables& tables, std::uint64_t seed) : m_t(tables), m_s(tables.s), m_rng{seed}
    {
        m_count.assign(tables.sets, 0);
        m_weight.assign(tables.sets, 1);
        m_pos.assign(tables.sets, -1);
        for (std::uint32_t p : tables.phantom)
            m_count[p] = 1;
        m_uncovered.reserve(tables.sets);
        for (std::uint32_t i = 0; i < tables.sets; ++i)
            if (m_count[i] == 0)
                Uncover(i);
    }

    std::size_t Cost() const { return m_uncovered.size(); }
    int Lines() const { return static_cast<int>(m_lines.size()); }
    const std::vector<LineState>& LinesHeld() const { return m_lines; }
    std::uint64_t work = 0;
    Rng& rng() { return m_rng; }

    void AddLine(const LineState& line)
    {
        ForEachKept(line, [&](std::uint32_t set, std::uint64_t) {
            if (m_count[set]++ == 0)
                Cover1(set);
        });
        m_lines.push_back(line);
        m_tabu.resize(m_lines.size() * static_cast<std::size_t>(m_s.v), 0);
    }

    void RemoveLine(std::size_t j)
    {
        ForEachKept(m_lines[j], [&](std::uint32_t set, std::uint64_t) {
            if (--m_count[set] == 0)
                Uncover(set);
        });
        const std::size_t v = static_cast<std::size_t>(m_s.v);
        std::copy_n(m_tabu.begin() + static_cast<std::ptrdiff_t>((m_lines.size() - 1) * v), v,
                    m_tabu.begin() + static_cast<std::ptrdiff_t>(j * v));
        m_lines[j] = m_lines.back();
        m_lines.pop_back();
        m_tabu.resize(m_lines.size() * v);
    }

    std::uint64_t Moves() const { return m_moves; }

    // Starts the weighted search afresh on n random lines: weights back to 1, no tabu. A search
    // that stays long on one number of lines has settled in a poor region; from random lines it
    // often finds a wheel the descent from larger wheels missed.
    void Restart(std::size_t n)
    {
        std::vector<LineState> lines(n);
        for (LineState& line : lines)
            for (int k = 0; k < m_s.b;) {
                const auto x = static_cast<std::uint8_t>(m_rng.Below(static_cast<std::size_t>(m_s.v)));
                if (!(line.mask & (std::uint64_t{1} << x)))
                    Put(line, k++, x);
            }
        ReplaceLines(lines);
        std::fill(m_weight.begin(), m_weight.end(), 1u);
    }

    // Puts `lines` in place of the lines held.
    void ReplaceLines(const std::vector<LineState>& lines)
    {
        while (!m_lines.empty())
            RemoveLine(m_lines.size() - 1);
        for (const LineState& line : lines)
            AddLine(line);
    }

    // Drops the line that alone keeps the fewest sets (ties at random).
    void DropLine()
    {
        std::size_t best = 0;
        std::uint64_t bestAlone = std::numeric_limits<std::uint64_t>::max();
        const std::size_t start = m_rng.Below(m_lines.size());
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const std::size_t j = (start + i) % m_lines.size();
            std::uint64_t alone = 0;
            ForEachKept(m_lines[j], [&](std::uint32_t set, std::uint64_t) { alone += m_count[set] == 1; });
            if (alone < bestAlone) {
                bestAlone = alone;
                best = j;
            }
        }
        RemoveLine(best);
    }

    // Drops lines, each time the one that alone keeps the fewest sets (ties at random), until
    // `target` are left or stop() says so (asked every few drops); save() is called whenever the
    // lines left still keep every set. A line's count of sets it alone keeps only grows as others
    // go, so the counts sit in a heap and only the smallest is counted again before each drop.
    template <typename Stop, typename Save> void DropDownTo(int target, Stop&& stop, Save&& save)
    {
        const std::size_t n = m_lines.size();
        if (static_cast<int>(n) <= target)
            return;
        auto alone = [&](std::size_t j) {
            std::uint64_t count = 0;
            ForEachKept(m_lines[j], [&](std::uint32_t set, std::uint64_t) { count += m_count[set] == 1; });
            return count;
        };
        using Entry = std::tuple<std::uint64_t, std::uint64_t, std::size_t>; // alone, tie, line
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
        for (std::size_t j = 0; j < n; ++j)
            heap.emplace(alone(j), m_rng.Next(), j);
        std::vector<char> dead(n, 0);
        std::size_t live = n;
        while (static_cast<int>(live) > target && live > 1 && !heap.empty()) {
            if (live % 16 == 0 && stop())
                break;
            const auto [was, tie, j] = heap.top();
            heap.pop();
            const std::uint64_t now = alone(j);
            if (now > was && !heap.empty() && now > std::get<0>(heap.top())) {
                heap.emplace(now, tie, j);
                continue;
            }
            ForEachKept(m_lines[j], [&](std::uint32_t set, std::uint64_t) {
                if (--m_count[set] == 0)
                    Uncover(set);
            });
            dead[j] = 1;
            --live;
            if (Cost() == 0) {
                Compact(dead);
                save();
                DropDownTo(target, stop, save);
                return;
            }
        }
        Compact(dead);
    }

    // A first wheel: for a random uncovered set S, the line S plus fill elements, each chosen as
    // the swap that keeps the most uncovered sets. Returns false when stopped.
    template <typename Stop> bool Greedy(Stop&& stop)
    {
        std::uint64_t nextCheck = work + kCheckWork;
        while (Cost() > 0) {
            if (work >= nextCheck) {
                if (stop())
                    return false;
                nextCheck = work + kCheckWork;
            }
            LineState line;
            std::uint8_t set[6];
            Unrank(m_uncovered[m_rng.Below(m_uncovered.size())], m_s.m, set);
            int n = 0;
            for (int i = 0; i < m_s.m; ++i)
                Put(line, n++, set[i]);
            while (n < m_s.b) {
                std::uint8_t x;
                do
                    x = static_cast<std::uint8_t>(m_rng.Below(static_cast<std::size_t>(m_s.v)));
                while (line.mask & (std::uint64_t{1} << x));
                Put(line, n++, x);
            }
            for (int slot = m_s.m; slot < m_s.b; ++slot) {
                const std::uint8_t x = line.e[static_cast<std::size_t>(slot)];
                long best = 0;
                std::uint8_t bestY = x;
                for (std::uint8_t y = 0; y < m_s.v; ++y) {
                    if (line.mask & (std::uint64_t{1} << y))
                        continue;
                    // Sets gained by bringing y in minus those lost by taking x out, counting only
                    // uncovered ones: the line is not held yet.
                    long gain = 0;
                    ForEachChanged(line, slot, x, y, [&](std::uint32_t s) { gain -= m_count[s] == 0; });
                    ForEachChanged(line, slot, y, x, [&](std::uint32_t s) { gain += m_count[s] == 0; });
                    if (gain > best) {
                        best = gain;
                        bestY = y;
                    }
                }
                Replace(line, slot, bestY);
            }
            AddLine(line);
        }
        return true;
    }

    // Candidate lines: lazy greedy (a candidate's gain only falls as lines are added).
    template <typename Stop> bool GreedyCandidates(Stop&& stop)
    {
        const auto& cands = m_t.candidates;
        std::vector<std::uint32_t> order(cands.size());
        std::iota(order.begin(), order.end(), 0u);
        for (std::size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[m_rng.Below(i)]);
        using Entry = std::pair<std::uint64_t, std::uint32_t>; // gain, order position (smaller first)
        auto worse = [](const Entry& a, const Entry& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        };
        std::priority_queue<Entry, std::vector<Entry>, decltype(worse)> heap(worse);
        for (std::uint32_t i = 0; i < order.size(); ++i)
            heap.push({std::numeric_limits<std::uint64_t>::max(), i});
        std::uint64_t nextCheck = work + kCheckWork;
        while (Cost() > 0 && !heap.empty()) {
            if (work >= nextCheck) {
                if (stop())
                    return false;
                nextCheck = work + kCheckWork;
            }
            Entry top = heap.top();
            heap.pop();
            const LineState& c = cands[order[top.second]];
            std::uint64_t gain = 0;
            ForEachKept(c, [&](std::uint32_t set, std::uint64_t) { gain += m_count[set] == 0; });
            if (gain == 0)
                continue;
            if (heap.empty() || !worse(Entry{gain, top.second}, heap.top()))
                AddLine(c);
            else
                heap.push({gain, top.second});
        }
        return true;
    }

    // One move of the weighted search: for a random uncovered set S, every line that meets S in
    // t - 1 elements (else those that meet it most), one element of S to bring in and each element
    // of the line outside S to take out; the move that lowers the weight of the uncovered sets most
    // is made even when it raises it, unless it brings back an element the line gave up a few moves
    // ago. When no move lowers it, every uncovered set weighs one more, so that sets left uncovered
    // for long draw the search to them.
    void StepWeighted()
    {
        ++work;
        ++m_moves;
        if (m_lines.empty() || m_uncovered.empty())
            return;
        std::uint8_t set[6];
        Unrank(m_uncovered[m_rng.Below(m_uncovered.size())], m_s.m, set);
        std::uint64_t setMask = 0;
        for (int i = 0; i < m_s.m; ++i)
            setMask |= std::uint64_t{1} << set[i];
        // Every such line when the swaps are cheap to weigh (coverings); with many sets per swap
        // (m > t on a large pool) a few of them at random, so that a move stays short.
        int meet = -1;
        m_near.clear();
        for (std::size_t j = 0; j < m_lines.size(); ++j) {
            const int inter = std::min(std::popcount(m_lines[j].mask & setMask), m_s.t - 1);
            if (inter > meet) {
                meet = inter;
                m_near.clear();
            }
            if (inter == meet)
                m_near.push_back(static_cast<std::uint32_t>(j));
        }
        const std::uint64_t perLine = 2 * static_cast<std::uint64_t>(m_s.b) * m_t.diffA.size() * m_t.diffR.size();
        const std::size_t most = static_cast<std::size_t>(std::max<std::uint64_t>(1, kMoveWork / perLine));
        if (m_near.size() > most) {
            for (std::size_t i = 0; i < most; ++i)
                std::swap(m_near[i], m_near[i + m_rng.Below(m_near.size() - i)]);
            m_near.resize(most);
        }
        std::size_t bestJ = 0;
        int bestSlot = -1;
        std::uint8_t bestY = 0;
        long bestDelta = std::numeric_limits<long>::max();
        std::size_t ties = 0;
        for (const std::uint32_t j : m_near) {
            const LineState& line = m_lines[j];
            std::uint8_t ins[6];
            int nIns = 0;
            for (int i = 0; i < m_s.m; ++i)
                if (!(line.mask & (std::uint64_t{1} << set[i])))
                    ins[nIns++] = set[i];
            const std::uint8_t y = ins[nIns == 1 ? 0 : m_rng.Below(static_cast<std::size_t>(nIns))];
            if (m_tabu[j * static_cast<std::size_t>(m_s.v) + y] > m_moves)
                continue;
            for (int slot = 0; slot < m_s.b; ++slot) {
                const std::uint8_t x = line.e[static_cast<std::size_t>(slot)];
                if (setMask & (std::uint64_t{1} << x))
                    continue;
                long delta = 0;
                ForEachChanged(line, slot, x, y, [&](std::uint32_t s) { delta += m_count[s] == 1 ? m_weight[s] : 0; });
                ForEachChanged(line, slot, y, x, [&](std::uint32_t s) { delta -= m_count[s] == 0 ? m_weight[s] : 0; });
                if (delta < bestDelta) {
                    bestDelta = delta;
                    ties = 1;
                } else if (delta != bestDelta || m_rng.Below(++ties) != 0) {
                    continue;
                }
                bestJ = j;
                bestSlot = slot;
                bestY = y;
            }
        }
        if (bestSlot >= 0) {
            LineState& line = m_lines[bestJ];
            const std::uint8_t x = line.e[static_cast<std::size_t>(bestSlot)];
            ForEachChanged(line, bestSlot, x, bestY, [&](std::uint32_t s) {
                if (--m_count[s] == 0)
                    Uncover(s);
            });
            ForEachChanged(line, bestSlot, bestY, x, [&](std::uint32_t s) {
                if (m_count[s]++ == 0)
                    Cover1(s);
            });
            Replace(line, bestSlot, bestY);
            m_tabu[bestJ * static_cast<std::size_t>(m_s.v) + x] = m_moves + kTabuMoves;
        }
        if (bestSlot < 0 || bestDelta >= 0)
            for (std::uint32_t s : m_uncovered)
                if (m_weight[s] < kMaxWeight)
                    ++m_weight[s];
    }

    // One annealing move among candidate lines at the temperature of `accept` (a table of
    // acceptance chances by cost increase): a random candidate that keeps a random uncovered set S
    // comes in for the one of three random lines whose loss costs least.
    void StepCandidate(const std::vector<double>& accept)
    {
        ++work;
        if (!m_t.indexed || m_lines.empty() || m_uncovered.empty())
            return;
        std::uint8_t set[6];
        Unrank(m_uncovered[m_rng.Below(m_uncovered.size())], m_s.m, set);
        // A candidate that keeps S: one holding a t-subset of S, from a random start.
        const auto& picks = m_t.coverA[m_s.t]; // t-subsets of 0..b-1; b >= m so they index S too
        const std::size_t nPicks = Choose(m_s.m, m_s.t);
        const std::size_t start = m_rng.Below(nPicks);
        std::uint32_t cand = std::numeric_limits<std::uint32_t>::max();
        for (std::size_t i = 0, seen = 0; i < picks.size() && seen < nPicks; ++i) {
            const Elements& p = picks[(start + i) % picks.size()];
            bool inside = true;
            for (int q = 0; q < m_s.t; ++q)
                inside = inside && p[static_cast<std::size_t>(q)] < m_s.m;
            if (!inside)
                continue;
            ++seen;
            std::uint8_t a[6];
            for (int q = 0; q < m_s.t; ++q)
                a[q] = set[p[static_cast<std::size_t>(q)]];
            const std::uint32_t row = Rank(a, m_s.t);
            const std::uint32_t n = m_t.rowStart[row + 1] - m_t.rowStart[row];
            if (n > 0) {
                cand = m_t.rowItems[m_t.rowStart[row] + m_rng.Below(n)];
                break;
            }
        }
        if (cand == std::numeric_limits<std::uint32_t>::max())
            return;
        const LineState& c = m_t.candidates[cand];
        long gained = 0;
        ForEachKept(c, [&](std::uint32_t s, std::uint64_t) { gained += m_count[s] == 0; });
        std::size_t bestJ = 0;
        long bestDelta = std::numeric_limits<long>::max();
        for (int tries = 0; tries < 3; ++tries) {
            const std::size_t j = m_rng.Below(m_lines.size());
            long lost = 0;
            ForEachKept(m_lines[j], [&](std::uint32_t s, std::uint64_t mask) {
                lost += m_count[s] == 1 && std::popcount(mask & c.mask) < m_s.t;
            });
            if (lost - gained < bestDelta) {
                bestDelta = lost - gained;
                bestJ = j;
            }
        }
        if (!Accept(bestDelta, accept))
            return;
        RemoveLine(bestJ);
        AddLine(c);
    }

private:
    static constexpr std::uint64_t kTabuMoves = 3;
    static constexpr std::uint64_t kMoveWork = std::uint64_t{1} << 16; // sets weighed per move, about

    // Removes the lines marked dead (their sets already uncounted), keeping the others' order.
    void Compact(const std::vector<char>& dead)
    {
        const std::size_t v = static_cast<std::size_t>(m_s.v);
        std::size_t to = 0;
        for (std::size_t j = 0; j < m_lines.size(); ++j) {
            if (dead[j])
                continue;
            if (to != j) {
                m_lines[to] = m_lines[j];
                std::copy_n(m_tabu.begin() + static_cast<std::ptrdiff_t>(j * v), v,
                            m_tabu.begin() + static_cast<std::ptrdiff_t>(to * v));
            }
            ++to;
        }
        m_lines.resize(to);
        m_tabu.resize(to * v);
    }
    static constexpr std::uint32_t kMaxWeight = std::uint32_t{1} << 30;

    static void Put(LineState& line, int slot, std::uint8_t x)
    {
        line.e[static_cast<std::size_t>(slot)] = x;
        line.mask |= std::uint64_t{1} << x;
    }
    static void Replace(LineState& line, int slot, std::uint8_t y)
    {
        line.mask &= ~(std::uint64_t{1} << line.e[static_cast<std::size_t>(slot)]);
        Put(line, slot, y);
    }

    bool Accept(long delta, const std::vector<double>& accept)
    {
        if (delta <= 0)
            return true;
        return static_cast<std::size_t>(delta) < accept.size() &&
               m_rng.Unit() < accept[static_cast<std::size_t>(delta)];
    }

    void Uncover(std::uint32_t set)
    {
        m_pos[set] = static_cast<std::int32_t>(m_uncovered.size());
        m_uncovered.push_back(set);
    }
    void Cover1(std::uint32_t set)
    {
        const std::int32_t p = m_pos[set];
        const std::uint32_t last = m_uncovered.back();
        m_uncovered[static_cast<std::size_t>(p)] = last;
        m_pos[last] = p;
        m_uncovered.pop_back();
        m_pos[set] = -1;
    }

    // Every m-set S with |S ∩ line| >= t; f(rank, mask of S).
    template <typename F> void ForEachKept(const LineState& line, F&& f)
    {
        std::uint8_t out[64];
        int nOut = 0;
        for (int x = 0; x < m_s.v; ++x)
            if (!(line.mask & (std::uint64_t{1} << x)))
                out[nOut++] = static_cast<std::uint8_t>(x);
        for (int i = m_s.t; i <= std::min(m_s.b, m_s.m); ++i) {
            for (const Elements& a : m_t.coverA[i]) {
                for (const Elements& r : m_t.coverR[i]) {
                    std::uint8_t s[6];
                    std::uint64_t mask = 0;
                    for (int q = 0; q < i; ++q)
                        s[q] = line.e[a[static_cast<std::size_t>(q)]];
                    for (int q = 0; q < m_s.m - i; ++q)
                        s[i + q] = out[r[static_cast<std::size_t>(q)]];
                    for (int q = 0; q < m_s.m; ++q)
                        mask |= std::uint64_t{1} << s[q];
                    f(Rank(s, m_s.m), mask);
                }
            }
            work += m_t.coverA[i].size() * m_t.coverR[i].size();
        }
    }

    // The sets whose keeping by this line changes when element `gone` (at `slot`, or the element
    // about to replace it) leaves and `come` does not: S holds gone, not come, and exactly t - 1
    // of the line's other elements C. With gone = x, come = y: the sets lost by the swap x -> y;
    // with gone = y, come = x: the sets gained.
    template <typename F>
    void ForEachChanged(const LineState& line, int slot, std::uint8_t gone, std::uint8_t come, F&& f)
    {
        std::uint8_t c[5];
        int nc = 0;
        for (int i = 0; i < m_s.b; ++i)
            if (i != slot)
                c[nc++] = line.e[static_cast<std::size_t>(i)];
        std::uint8_t out[64];
        int nOut = 0;
        if (m_s.m > m_s.t) {
            const std::uint64_t used = line.mask | (std::uint64_t{1} << gone) | (std::uint64_t{1} << come);
            for (int x = 0; x < m_s.v; ++x)
                if (!(used & (std::uint64_t{1} << x)))
                    out[nOut++] = static_cast<std::uint8_t>(x);
        }
        const int ta = m_s.t - 1;
        for (const Elements& a : m_t.diffA) {
            for (const Elements& r : m_t.diffR) {
                std::uint8_t s[6];
                for (int q = 0; q < ta; ++q)
                    s[q] = c[a[static_cast<std::size_t>(q)]];
                s[ta] = gone;
                for (int q = 0; q < m_s.m - m_s.t; ++q)
                    s[ta + 1 + q] = out[r[static_cast<std::size_t>(q)]];
                f(Rank(s, m_s.m));
            }
        }
        work += m_t.diffA.size() * m_t.diffR.size();
    }

    const Tables& m_t;
    Shape m_s;
    Rng m_rng;
    std::vector<std::uint32_t> m_count; // lines keeping each m-set
    std::vector<std::int32_t> m_pos;    // place in m_uncovered, or -1
    std::vector<std::uint32_t> m_uncovered;
    std::vector<LineState> m_lines;
    std::vector<std::uint32_t> m_weight; // a set's weight in a move's cost: 1, or more in the weighted search
    std::vector<std::uint64_t> m_tabu;   // line * v + element: the move before which it may not come back
    std::uint64_t m_moves = 0;
    std::vector<std::uint32_t> m_near; // the lines a move looks at
};

inline LineState FromNumbers(const Line& line, const int* elementOf)
{
    LineState s;
    int n = 0;
    for (std::uint8_t x : line)
        if (elementOf[x] >= 0) {
            s.e[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(elementOf[x]);
            s.mask |= std::uint64_t{1} << elementOf[x];
        }
    return s;
}

// The candidates of the request that fit (every key, nothing outside pool + keys) as elements, the
// index from each t-set to the candidates holding it (when it has at most kMaxIndexEntries
// entries), and the sets no candidate can keep (counted as kept once, reported by the verifier).
void IndexCandidates(const WheelRequest& request, std::uint64_t keyMask, const int* elementOf, Tables& tables);

} // namespace wheels::detail

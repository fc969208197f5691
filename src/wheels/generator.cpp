// The wheel generator. Everything runs on element indices 0..v-1 of the non-key pool, with lines
// of b = 6 - k elements and the guarantee t - k if m - k (see wheel.h); keys are put back at the end.
//
// Each worker keeps, for every m-set, how many of its lines keep it, and the list of m-sets no line
// keeps. A move swaps one element of one line: it aims at a random uncovered set S, and of the
// swaps that bring an element of S into a line that nearly keeps S it makes the one that lowers
// most the weight of the uncovered sets, a weight that grows on the sets left uncovered while no
// swap helps (a weighted local search with a short tabu on swapping back). Of the annealing tried
// first, this reaches the best designs known where annealing stalled (C(18,6,3): 48 lines against
// 51..54). With candidate lines a move swaps a whole line and is accepted by simulated annealing.
// When a worker keeps every set it saves the wheel and drops the line that alone keeps the fewest
// sets.

#include "cover.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <queue>
#include <thread>
#include <tuple>

namespace wheels {

using namespace detail;
using Clock = std::chrono::steady_clock;

namespace {

// The barrier's step between epochs (it must not throw).
struct Between {
    std::function<void()>* f;
    void operator()() noexcept { (*f)(); }
};

struct Worker {
    explicit Worker(const Tables& t, std::uint64_t seed) : cover(t, seed) {}
    Cover cover;
    std::vector<LineState> best;    // the smallest wheel keeping every set
    std::vector<LineState> partial; // maxLines: the lines keeping the most sets so far
    std::size_t partialCost = std::numeric_limits<std::size_t>::max();
    bool done = false;  // reached the lower bound
    bool idle = false;  // nothing left to try (candidates too many to index)
    bool joins = false; // tries Tables::joinedStart after its greedy wheel
    int restarts = 0;   // fresh starts of the weighted search
};

// The shared course of a run, written only between epochs.
struct Course {
    const WheelBudget* budget = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const ProgressFn* progress = nullptr;
    Clock::time_point started, deadline;
    long long bound = 1;
    int maxLines = 0;
    int target = std::numeric_limits<int>::max(); // lines each worker works at after this epoch
    bool stop = false;
    bool onBound = false;
    bool cancelled = false;
    std::atomic<bool> stopNow{false}; // raised mid-epoch by cancel or the clock

    bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    bool OutOfTime() const { return budget->steps == 0 && Clock::now() >= deadline; }
};

std::vector<double> AcceptTable(double temperature)
{
    std::vector<double> table;
    for (int d = 0; d < 64; ++d) {
        const double p = d == 0 ? 1.0 : std::exp(-d / temperature);
        if (p < 1e-6)
            break;
        table.push_back(p);
    }
    return table;
}

void RunWorker(Worker& w, Course& course, std::barrier<Between>& sync, const Tables& tables)
{
    Cover& c = w.cover;
    const WheelBudget& budget = *course.budget;
    // A cancel or the clock stops anything; a step budget stops everything but the first wheel,
    // so that a run on a step budget always has a complete wheel to improve on.
    auto stopped = [&] {
        if (course.stopNow.load(std::memory_order_relaxed))
            return true;
        if (course.Cancelled() || course.OutOfTime()) {
            course.stopNow.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    };
    auto stopCheck = [&] { return stopped() || (budget.steps > 0 && c.work >= budget.steps); };
    auto saveIfKept = [&] {
        if (c.Cost() == 0 && (w.best.empty() || c.Lines() < static_cast<int>(w.best.size()))) {
            w.best = c.LinesHeld();
            if (c.Lines() <= course.bound)
                w.done = true;
        }
    };
    const bool finished = tables.candidates.empty() ? c.Greedy(stopped) : c.GreedyCandidates(stopped);
    if (finished)
        saveIfKept();
    if (finished && w.joins && tables.joinedStart && !stopCheck()) {
        const std::vector<LineState> start = tables.joinedStart();
        if (!start.empty() && start.size() < w.best.size()) {
            c.ReplaceLines(start);
            saveIfKept();
        }
    }
    w.idle = !tables.candidates.empty() && !tables.indexed;
    sync.arrive_and_wait();

    // Candidate lines only (the weighted search has no temperature): cycles from 0.45 down to 0.15
    // and back.
    const double hot = 0.45, cold = 0.15, cooling = 0.999;
    double temperature = hot;
    std::vector<double> accept = AcceptTable(temperature);
    std::uint64_t sinceCool = 0;
    const std::uint64_t coolEvery = 4096;
    int workingAt = c.Lines();
    std::uint64_t levelStart = c.Moves();
    std::uint64_t patience = std::numeric_limits<std::uint64_t>::max();
    while (!course.stop) {
        // Lines this worker works at: one fewer than the smallest wheel found by any worker.
        if (!w.done && !w.idle && !course.stopNow.load()) {
            saveIfKept();
            c.DropDownTo(course.target, stopCheck, saveIfKept);
            std::uint64_t epochEnd = c.work + kEpochWork;
            if (budget.steps > 0)
                epochEnd = std::min(epochEnd, budget.steps);
            std::uint64_t nextCheck = c.work + kCheckWork;
            while (c.work < epochEnd && !w.done) {
                if (tables.candidates.empty() && c.Moves() - levelStart > patience) {
                    // Every other fresh start aims a sixteenth lower than the lines now tried:
                    // from random lines a smaller wheel is often as quick to find as this one.
                    const int now = c.Lines();
                    const int lower = std::max<int>(static_cast<int>(course.bound), now - std::max(1, now / 16));
                    c.Restart(static_cast<std::size_t>(++w.restarts % 2 == 1 ? lower : now));
                    levelStart = c.Moves();
                }
                if (c.Lines() != workingAt) {
                    workingAt = c.Lines();
                    levelStart = c.Moves();
                    patience = std::max<std::uint64_t>(kPatienceMoves,
                                                       kPatiencePerLine * static_cast<std::uint64_t>(workingAt));
                    temperature = hot;
                    accept = AcceptTable(temperature);
                    w.partialCost = std::numeric_limits<std::size_t>::max();
                }
                if (c.Lines() == 0)
                    break;
                if (c.Cost() == 0) {
                    saveIfKept();
                    if (w.done || c.Lines() <= 1 || stopCheck())
                        break;
                    c.DropLine();
                    continue;
                }
                const std::uint64_t before = c.work;
                if (tables.candidates.empty())
                    c.StepWeighted();
                else
                    c.StepCandidate(accept);
                if (course.maxLines > 0 && c.Lines() <= course.maxLines && c.Cost() < w.partialCost &&
                    (w.best.empty() || static_cast<int>(w.best.size()) > course.maxLines)) {
                    w.partialCost = c.Cost();
                    w.partial = c.LinesHeld();
                }
                sinceCool += std::max<std::uint64_t>(1, (c.work - before) >> 4);
                if (sinceCool >= coolEvery) {
                    sinceCool = 0;
                    temperature *= cooling;
                    if (temperature < cold)
                        temperature = hot;
                    accept = AcceptTable(temperature);
                }
                if (c.work >= nextCheck) {
                    nextCheck = c.work + kCheckWork;
                    if (course.Cancelled() || course.OutOfTime() || course.stopNow.load(std::memory_order_relaxed)) {
                        course.stopNow.store(true, std::memory_order_relaxed);
                        break;
                    }
                }
            }
        }
        sync.arrive_and_wait();
    }
}

} // namespace

namespace {

WheelOutcome Generate(const WheelRequest& request, const WheelBudget& budget, const ProgressFn& progress,
                      const std::atomic<bool>* cancel, bool joinSmaller);

// A start for a covering "t if t" on a large pool without keys, joined from two smaller wheels
// made first: split off j pool numbers X; a wheel of "t if t" on the rest A keeps every t-set
// inside A, and lines of X plus 6 - j numbers of A, a wheel of "t-1 if t-1" on A with X as keys,
// keep every t-set that holds a number of X. C(v,6,t) <= C(v-j,6,t) + C(v-j,6-j,t-1); on 20
// numbers "3 if 3" (j = 2: 48 + 27 lines at best) this starts below where the search alone stalls
// (near 80). j is 1 or 2, whichever promises less by the parts' lower bounds; the part inside gets
// half the budget, the other one tenth.
// Returns no lines when a part is not complete (stopped, or out of its budget).
bool JoinedStartHelps(const WheelRequest& request, const std::vector<int>& pool)
{
    return request.keys.empty() && request.ofDrawn == request.matches && request.matches >= 3 &&
           request.maxLines == 0 && request.candidates.empty() && pool.size() >= 17;
}

std::vector<Line> JoinedStart(const WheelRequest& request, const std::vector<int>& pool, const WheelBudget& budget,
                              const ProgressFn& progress, const std::atomic<bool>* cancel, Clock::time_point started)
{
    const int t = request.matches;
    // The split whose two parts have the smaller sum of lower bounds.
    WheelRequest inside, across;
    long long promise = std::numeric_limits<long long>::max();
    for (int j = 1; j <= 2; ++j) {
        WheelRequest in;
        in.pool.assign(pool.begin(), pool.end() - j);
        in.matches = t;
        in.ofDrawn = t;
        WheelRequest ac = in;
        ac.pool = pool;
        ac.keys.assign(pool.end() - j, pool.end());
        ac.matches = t - 1 + j;
        ac.ofDrawn = t - 1 + j;
        if (CheckRequest(in) || CheckRequest(ac))
            continue;
        const long long sum = WheelLowerBound(in).lines + WheelLowerBound(ac).lines;
        if (sum < promise) {
            promise = sum;
            inside = in;
            across = ac;
        }
    }
    if (inside.pool.empty())
        return {};
    const ProgressFn forward = [&](const WheelProgress& p) {
        if (!progress)
            return;
        WheelProgress q = p;
        q.bestLines = 0;
        q.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        progress(q);
    };
    // Most of the share to the part inside, the larger and harder one.
    WheelBudget part = budget;
    part.time = budget.time * 5 / 10;
    part.steps = budget.steps * 5 / 10;
    part.seed = budget.seed * 31 + 1;
    const WheelOutcome a = Generate(inside, part, forward, cancel, false);
    part.time = budget.time / 10;
    part.steps = budget.steps / 10;
    part.seed = budget.seed * 31 + 2;
    const WheelOutcome b = Generate(across, part, forward, cancel, false);
    if (a.error || b.error || !a.result.verdict.guaranteed() || !b.result.verdict.guaranteed())
        return {};
    std::vector<Line> joined = a.result.lines;
    joined.insert(joined.end(), b.result.lines.begin(), b.result.lines.end());
    return joined;
}

// Runs the workers to the end of the course (the first joins the smaller wheels when it can);
// between epochs they agree on the lines to work at and the progress is reported.
std::vector<std::unique_ptr<Worker>> RunWorkers(const Tables& tables, Course& course)
{
    const WheelBudget& budget = *course.budget;
    const int threads = std::clamp(budget.threads, 1, 8);
    std::vector<std::unique_ptr<Worker>> workers;
    Rng seeds{budget.seed};
    for (int i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<Worker>(tables, seeds.Next()));
        workers.back()->joins = i == 0;
    }
    std::function<void()> between = [&]() noexcept {
        std::size_t smallest = 0;
        bool done = false;
        bool idle = true;
        for (const auto& w : workers) {
            idle = idle && w->idle;
            if (!w->best.empty() && (smallest == 0 || w->best.size() < smallest))
                smallest = w->best.size();
            done = done || w->done;
        }
        if (smallest > 0)
            course.target = std::min<int>(course.target, static_cast<int>(smallest) - 1);
        const bool outOfSteps = budget.steps > 0 && std::all_of(workers.begin(), workers.end(), [&](const auto& w) {
                                    return w->cover.work >= budget.steps;
                                });
        course.onBound = done || (smallest > 0 && static_cast<long long>(smallest) <= course.bound);
        course.cancelled = course.Cancelled();
        course.stop =
            course.onBound || course.cancelled || outOfSteps || idle || course.stopNow.load() || course.OutOfTime();
        if (*course.progress) {
            WheelProgress p;
            p.lines = workers[0]->cover.Lines();
            std::size_t cost = workers[0]->cover.Cost();
            for (const auto& w : workers)
                if (w->cover.Cost() < cost) {
                    cost = w->cover.Cost();
                    p.lines = w->cover.Lines();
                }
            p.covered = tables.sets == 0 ? 1.0 : 1.0 - static_cast<double>(cost) / static_cast<double>(tables.sets);
            p.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - course.started);
            p.bestLines = static_cast<int>(smallest);
            try {
                (*course.progress)(p);
            } catch (...) {
            }
        }
    };
    std::barrier<Between> sync(threads, Between{&between});
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back([&, i] { RunWorker(*workers[static_cast<std::size_t>(i)], course, sync, tables); });
    RunWorker(*workers[0], course, sync, tables);
    for (std::thread& t : others)
        t.join();
    return workers;
}

// The smallest complete wheel within the limit; else the lines keeping the most sets.
const std::vector<LineState>* ChooseWheel(const std::vector<std::unique_ptr<Worker>>& workers, int maxLines)
{
    const std::vector<LineState>* chosen = nullptr;
    for (const auto& w : workers)
        if (!w->best.empty() && (maxLines == 0 || static_cast<int>(w->best.size()) <= maxLines) &&
            (chosen == nullptr || w->best.size() < chosen->size()))
            chosen = &w->best;
    if (chosen == nullptr) {
        std::size_t cost = std::numeric_limits<std::size_t>::max();
        for (const auto& w : workers) {
            if (maxLines > 0) {
                w->cover.DropDownTo(
                    maxLines, [] { return false; }, [] {});
                if (w->cover.Cost() < w->partialCost) {
                    w->partialCost = w->cover.Cost();
                    w->partial = w->cover.LinesHeld();
                }
                if (w->partialCost < cost) {
                    cost = w->partialCost;
                    chosen = &w->partial;
                }
            } else if (w->cover.Cost() < cost) {
                cost = w->cover.Cost();
                chosen = &w->cover.LinesHeld();
            }
        }
    }
    return chosen;
}

WheelOutcome Generate(const WheelRequest& request, const WheelBudget& budget, const ProgressFn& progress,
                      const std::atomic<bool>* cancel, bool joinSmaller)
{
    WheelOutcome outcome;
    const Clock::time_point started = Clock::now();
    if (auto e = CheckRequest(request)) {
        outcome.error = e;
        return outcome;
    }
    const int k = static_cast<int>(request.keys.size());
    std::uint64_t keyMask = 0;
    for (int n : request.keys)
        keyMask |= std::uint64_t{1} << n;
    std::vector<int> pool;
    for (int n : request.pool)
        if (!(keyMask & (std::uint64_t{1} << n)))
            pool.push_back(n);
    std::sort(pool.begin(), pool.end());
    int elementOf[64];
    std::fill(std::begin(elementOf), std::end(elementOf), -1);
    for (std::size_t i = 0; i < pool.size(); ++i)
        elementOf[pool[i]] = static_cast<int>(i);

    Tables tables;
    Shape& s = tables.s;
    s = {static_cast<int>(pool.size()), 6 - k, request.matches - k, request.ofDrawn - k};
    tables.sets = Choose(s.v, s.m);
    tables.diffA = detail::Subsets(s.b - 1, s.t - 1);
    tables.diffR = detail::Subsets(s.v - s.b - 1, s.m - s.t);
    for (int i = s.t; i <= std::min(s.b, s.m); ++i) {
        tables.coverA[i] = detail::Subsets(s.b, i);
        tables.coverR[i] = detail::Subsets(s.v - s.b, s.m - i);
    }

    const bool useCandidates = !request.candidates.empty();
    if (useCandidates)
        IndexCandidates(request, keyMask, elementOf, tables);

    if (joinSmaller && JoinedStartHelps(request, pool))
        tables.joinedStart = [&] {
            std::vector<LineState> start;
            for (const Line& line : JoinedStart(request, pool, budget, progress, cancel, started))
                start.push_back(FromNumbers(line, elementOf));
            return start;
        };

    const LowerBound bound = WheelLowerBound(request);
    Course course;
    course.budget = &budget;
    course.cancel = cancel;
    course.progress = &progress;
    course.started = started;
    course.deadline = started + budget.time;
    course.bound = bound.lines;
    course.maxLines = request.maxLines;
    if (request.maxLines > 0)
        course.target = request.maxLines;

    std::vector<std::unique_ptr<Worker>> workers;
    if (!(useCandidates && tables.candidates.empty()))
        workers = RunWorkers(tables, course);
    const std::vector<LineState>* chosen = ChooseWheel(workers, request.maxLines);

    WheelResult& result = outcome.result;
    if (chosen != nullptr) {
        for (const LineState& ls : *chosen) {
            Line line{};
            int n = 0;
            for (int key : request.keys)
                line[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(key);
            for (int i = 0; i < s.b; ++i)
                line[static_cast<std::size_t>(n++)] =
                    static_cast<std::uint8_t>(pool[ls.e[static_cast<std::size_t>(i)]]);
            std::sort(line.begin(), line.end());
            result.lines.push_back(line);
        }
        std::sort(result.lines.begin(), result.lines.end());
    }
    result.verdict = VerifyWheel(request, result.lines);
    result.bound = bound;
    result.stoppedOnBound = result.verdict.guaranteed() && static_cast<long long>(result.lines.size()) <= bound.lines &&
                            !result.lines.empty();
    result.cancelled = course.cancelled || (cancel != nullptr && cancel->load() && !result.stoppedOnBound);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return outcome;
}

} // namespace

WheelOutcome GenerateWheel(const WheelRequest& request, const WheelBudget& budget, const ProgressFn& progress,
                           const std::atomic<bool>* cancel)
{
    return Generate(request, budget, progress, cancel, true);
}

} // namespace wheels

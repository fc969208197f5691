#pragma once
// Coverage wheels (보장 조합): as few six-number lines as the generator can find that keep a
// guarantee "t if m" over a pool of numbers the member picked. Plain C++20, no Qt.
//
// The guarantee. Pool P (7..45 different numbers of 1..45), key numbers K (0..5 different numbers
// of 1..45 that every line holds; a key may be in the pool or not, and a key in the pool is taken
// out of it), t in 2..5, m in t..6 with m <= |P| and |K| < t. Let P' = P \ K, v = |P'|, k = |K|.
// Every line is K plus 6 - k numbers of P'. The wheel keeps "t if m" when
//     for every set S of m - k numbers of P', some line shares at least t numbers with K ∪ S,
// that is: whenever the keys and m - k further pool numbers are among the six drawn, some line
// matches t of them. With no keys this is the plain guarantee (m of the winning numbers in the
// pool, a line with t of them); with keys it is the guarantee over the other pool numbers with
// t - k if m - k, on the understanding that the keys are drawn. m = t asks for a covering design,
// m > t for a lotto design. The verifier and the tests count exactly these sets.
//
// Determinism. The generator runs `threads` workers in epochs of a fixed amount of work each
// (one unit = one m-set looked at); between epochs they agree on the best wheel so far. The
// result depends only on (request, seed, threads) and on where the run stopped: with a step
// budget (WheelBudget::steps > 0) it stops at a point fixed by the work done, so equal inputs give
// equal lines; a time budget, a cancel or reaching the lower bound mid-epoch stop where the clock
// says.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wheels {

// Six numbers of 1..45, ascending.
using Line = std::array<std::uint8_t, 6>;

struct WheelRequest {
    std::vector<int> pool; // 7..45 different numbers of 1..45, any order
    std::vector<int> keys; // 0..5 different numbers of 1..45 that every line holds
    int matches = 3;       // t: numbers a line must match
    int ofDrawn = 3;       // m: winning numbers in the pool (keys included)
    int maxLines = 0;      // > 0: at most this many lines; the share of m-sets kept is maximised
    // Optional: the lines must be drawn from these (ascending lines, sorted or not). Those that do
    // not hold every key or use a number outside pool + keys are ignored; when the rest cannot keep
    // the guarantee, the result reports the share kept.
    std::span<const Line> candidates;
};

struct RequestError {
    std::string korean;  // for the window
    std::string english; // for the command-line tool
};

// nullopt when the request can be generated.
std::optional<RequestError> CheckRequest(const WheelRequest& request);

enum class BoundKind {
    Schoenheim, // m = t: the Schönheim bound on C(v, 6-k, t-k)
    Counting,   // m > t: the m-sets over the most m-sets one line can keep, rounded up
};

struct LowerBound {
    long long lines = 1;
    BoundKind kind = BoundKind::Schoenheim;
};

// A number of lines below which no wheel keeps the guarantee. The request must pass CheckRequest.
LowerBound WheelLowerBound(const WheelRequest& request);

// The exhaustive check: every set S of m - k numbers of the non-key pool, against the lines.
struct Verdict {
    std::uint64_t sets = 0;       // C(v, m - k)
    std::uint64_t missed = 0;     // sets S no line keeps
    std::vector<int> firstMissed; // the first missed S (ascending numbers), empty when none
    bool guaranteed() const { return missed == 0; }
    double share() const { return sets == 0 ? 1.0 : static_cast<double>(sets - missed) / static_cast<double>(sets); }
};

// Lines may be any six numbers (a line without every key counts what it shares with K ∪ S).
// The request must pass CheckRequest.
Verdict VerifyWheel(const WheelRequest& request, std::span<const Line> lines);

struct WheelBudget {
    std::chrono::milliseconds time{10000}; // wall time; ignored when steps > 0
    std::uint64_t steps = 0;               // > 0: work units per worker, the deterministic budget
                                           // (the first complete wheel is made whatever it costs)
    int threads = 2;                       // 1..8 workers
    std::uint64_t seed = 1;
};

struct WheelProgress {
    int lines = 0;      // lines the workers are trying now
    double covered = 0; // share of m-sets the best worker's current lines keep
    std::chrono::milliseconds elapsed{0};
    int bestLines = 0; // the smallest complete wheel so far, 0 when none yet
};

// Called between epochs (every few tens of milliseconds) on a worker thread.
using ProgressFn = std::function<void(const WheelProgress&)>;

struct WheelResult {
    std::vector<Line> lines; // each ascending, sorted
    Verdict verdict;         // VerifyWheel of these lines
    LowerBound bound;
    bool stoppedOnBound = false; // the wheel has as few lines as the bound: it cannot be smaller
    bool cancelled = false;      // the cancel flag stopped it; lines are the best wheel found by then
    std::chrono::milliseconds elapsed{0};
};

struct WheelOutcome {
    std::optional<RequestError> error; // set: nothing was generated
    WheelResult result;
};

// Generates a wheel: a quick first wheel, then simulated annealing on the count of m-sets left
// uncovered, one line fewer each time it keeps them all, until the budget runs out, the bound is
// reached or *cancel becomes true (checked every few thousand work units: it returns within
// milliseconds, with the best complete wheel found so far). With maxLines, the best wheel of at
// most that many lines; with candidates, only candidate lines.
WheelOutcome GenerateWheel(const WheelRequest& request, const WheelBudget& budget, const ProgressFn& progress = {},
                           const std::atomic<bool>* cancel = nullptr);

// Texts the member reads (UTF-8).
std::string GuaranteeText(int t, int m);                // "당첨번호 m개 포함 시 t개 일치 보장"
std::string VerdictText(const Verdict& verdict, int m); // "보장 확인됨" or "m개 조합의 P% 보장 (누락 N개)"
std::string SharePercentText(const Verdict& verdict);   // "97.3": one decimal, rounded down
std::string ResultText(const WheelResult& result, int m); // "조합 N개, <verdict>[, 최소 조합 수 | , 중단됨]"

} // namespace wheels

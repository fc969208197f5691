// Fuzz target: the recommend_get answer file's contents as the recommendation exchange reads them.
//
// Invariants: an answer with a line is Answered (no server problem shown) and its count is the
// first line read leniently as an integer; an answer without a line is AnswerUnreadable (the
// server problem is shown) with count 0. Anything
// else (a crash, a sanitizer report, a violated check) is a bug.

#include "fuzz_target.h"

#include "codec.h"
#include "login.h"
#include "recommend.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const server::RecommendGetResult r = server::ReadRecommendGetAnswer(bytes);
    const QStringList lines = server::AnswerLinesFromBytes(bytes);
    if (lines.isEmpty()) {
        Check(r.ShowsServerProblem() && r.status == server::RecommendGetResult::Status::AnswerUnreadable &&
              r.recno == 0);
    } else {
        Check(!r.ShowsServerProblem() && r.status == server::RecommendGetResult::Status::Answered);
        Check(r.recno == server::ToIntDef(lines.at(0), 0));
    }
    return 0;
}

#include "sample.h"

#include "script.h"

#include <chrono>
#include <cstdio>

namespace results {
namespace {

// The numbers 1..45 of a session list; a piece that is not a number reads as 0, which no
// combination holds.
void Flags(std::u16string_view list, bool flags[46])
{
    search::NumberFlags(list, flags);
    flags[0] = false;
}

std::string Ratio(int a, int b)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%d", a, b);
    return buf;
}

std::string FixedAbsentText(const std::uint8_t* rec, const bool fix[46], const bool cool[46])
{
    int f = 0, c = 0;
    for (int k = 0; k < 6; ++k) {
        f += (rec[k] <= 45 && fix[rec[k]]) ? 1 : 0;
        c += (rec[k] <= 45 && cool[rec[k]]) ? 1 : 0;
    }
    return Ratio(f, c);
}

} // namespace

std::mt19937_64& ProgramRandom()
{
    static std::mt19937_64 rng(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return rng;
}

void SeedProgramRandom(std::uint64_t seed)
{
    ProgramRandom().seed(seed);
}

std::vector<std::int32_t> ShuffledIndexList(std::int32_t count, std::mt19937_64& rng)
{
    std::vector<std::int32_t> list(static_cast<size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i)
        list[static_cast<size_t>(i)] = i;
    for (std::int32_t j = count - 1; j >= 1; --j) {
        // uniform in 0..j-1 without modulo bias (Lemire's multiply-and-reject)
        const std::uint64_t bound = static_cast<std::uint64_t>(j);
        std::uint64_t x = rng() >> 32;
        std::uint64_t m = x * bound;
        std::uint64_t low = m & 0xFFFFFFFFu;
        if (low < bound) {
            const std::uint64_t threshold = (0x100000000ull - bound) % bound;
            while (low < threshold) {
                x = rng() >> 32;
                m = x * bound;
                low = m & 0xFFFFFFFFu;
            }
        }
        const auto r = static_cast<size_t>(m >> 32);
        std::swap(list[static_cast<size_t>(j)], list[r]);
    }
    return list;
}

std::int32_t ShownCount(std::int32_t limit, std::int32_t count)
{
    if (limit <= 0 || count <= 0)
        return 0;
    return std::min(limit, count);
}

std::string CombinationText(const std::uint8_t* rec)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d,%02d,%02d,%02d,%02d,%02d", rec[0], rec[1], rec[2], rec[3], rec[4], rec[5]);
    return buf;
}

int CombinationSum(const std::uint8_t* rec)
{
    int sum = 0;
    for (int k = 0; k < 6; ++k)
        sum += rec[k];
    return sum;
}

std::string OddEvenRatio(const std::uint8_t* rec)
{
    int odd = 0;
    for (int k = 0; k < 6; ++k)
        odd += rec[k] % 2;
    return Ratio(odd, 6 - odd);
}

std::string LowHighRatio(const std::uint8_t* rec)
{
    int high = 0;
    for (int k = 0; k < 6; ++k)
        high += (rec[k] % 10 >= 6) ? 1 : 0;
    return Ratio(6 - high, high);
}

std::string FixedAbsentRatio(const std::uint8_t* rec, std::u16string_view fixNo, std::u16string_view coolNo)
{
    bool fix[46], cool[46];
    Flags(fixNo, fix);
    Flags(coolNo, cool);
    return FixedAbsentText(rec, fix, cool);
}

ResultSample DrawSample(const std::uint8_t* table, std::int32_t count, std::int32_t limit, std::u16string_view fixNo,
                        std::u16string_view coolNo, std::mt19937_64& rng)
{
    ResultSample out;
    const std::int32_t shown = ShownCount(limit, count);
    const std::vector<std::int32_t> list = ShuffledIndexList(count, rng);
    bool fix[46], cool[46];
    Flags(fixNo, fix);
    Flags(coolNo, cool);
    out.rows.reserve(static_cast<size_t>(shown));
    for (std::int32_t i = 0; i < shown; ++i) {
        const std::uint8_t* rec = table + 6 * static_cast<size_t>(list[static_cast<size_t>(i)]);
        ResultRow row;
        row.combination = CombinationText(rec);
        row.sum = CombinationSum(rec);
        row.oddEven = OddEvenRatio(rec);
        row.lowHigh = LowHighRatio(rec);
        row.fixedAbsent = FixedAbsentText(rec, fix, cool);
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace results

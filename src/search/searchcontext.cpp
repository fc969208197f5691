#include "searchcontext.h"

#include <algorithm>

namespace search {
namespace {

SearchContext::BitsKey KeyOf(const ExtraConditions& c, int kind)
{
    switch (ExtraAt(kind)) {
    case ConditionId::AcRange:
        return {kind, c.acMin, c.acMax, {}};
    case ConditionId::PastWinners:
        return {kind, 0, 0, c.pastDraws};
    default:
        return {kind, c.maxShared, 0, c.pastDraws};
    }
}

// Moves the entry `it` to the back (the most recently used).
template <typename V> void Touch(V& recent, typename V::iterator it)
{
    std::rotate(it, it + 1, recent.end());
}

// Appends an entry, letting the least recently used go beyond `kept`.
template <typename V, typename T> void Keep(V& recent, T entry, std::size_t kept)
{
    recent.push_back(std::move(entry));
    if (recent.size() > kept)
        recent.erase(recent.begin());
}

} // namespace

std::shared_ptr<const ClosenessIndex> SearchContext::closenessIndex(const PastDraws& draws, int k)
{
    k = std::clamp(k, 0, 5);
    {
        std::lock_guard hold(m_lock);
        for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it)
            if (it->k == k && it->draws == draws) {
                Touch(m_indexes, it);
                return m_indexes.back().index;
            }
    }
    auto index = std::make_shared<const ClosenessIndex>(draws, k); // built outside the lock
    std::lock_guard hold(m_lock);
    Keep(m_indexes, KeptIndex{draws, k, index}, kKeptIndexes);
    return index;
}

FullTableFailBits SearchContext::failBits(const ExtraTables& tables, int threads, bool combined)
{
    FullTableFailBits out;
    std::array<bool, kExtraKinds> missing{};
    bool anyMissing = false;
    const ExtraConditions& c = tables.conditions();
    {
        std::lock_guard hold(m_lock);
        for (int kind = ExtraSlot(ConditionId::AcRange); kind < kExtraKinds; ++kind) {
            if (!tables.onSlot(kind))
                continue;
            const BitsKey key = KeyOf(c, kind);
            const auto it = std::find_if(m_bits.begin(), m_bits.end(), [&](const KeptBits& k) { return k.key == key; });
            if (it != m_bits.end()) {
                out.bits[static_cast<size_t>(kind)] = it->bits;
                Touch(m_bits, it);
            } else {
                missing[static_cast<size_t>(kind)] = true;
                anyMissing = true;
            }
        }
    }
    if (anyMissing) {
        std::array<FailBitmap, kExtraKinds> built = BuildFailBitmaps(tables, missing, threads); // outside the lock
        std::lock_guard hold(m_lock);
        for (int kind = 0; kind < kExtraKinds; ++kind) {
            if (!missing[static_cast<size_t>(kind)])
                continue;
            auto bits = std::make_shared<const FailBitmap>(std::move(built[static_cast<size_t>(kind)]));
            out.bits[static_cast<size_t>(kind)] = bits;
            Keep(m_bits, KeptBits{KeyOf(c, kind), bits}, kKeptBitmaps);
        }
    }
    std::vector<const FailBitmap*> maps;
    std::vector<BitsKey> keys;
    for (int kind = 0; kind < kExtraKinds; ++kind)
        if (out.bits[static_cast<size_t>(kind)]) {
            maps.push_back(out.bits[static_cast<size_t>(kind)].get());
            keys.push_back(KeyOf(c, kind));
        }
    if (combined && maps.size() >= 2)
        combine(out, std::move(keys), maps);
    return out;
}

void SearchContext::combine(FullTableFailBits& out, std::vector<BitsKey> keys,
                            const std::vector<const FailBitmap*>& maps)
{
    {
        std::lock_guard hold(m_lock);
        const auto it =
            std::find_if(m_counts.begin(), m_counts.end(), [&](const KeptCounts& k) { return k.keys == keys; });
        if (it != m_counts.end()) {
            out.misses = it->misses;
            out.any = it->any;
            Touch(m_counts, it);
            return;
        }
    }
    std::vector<std::uint8_t> misses;
    FailBitmap any;
    CombineFailBitmaps(maps, misses, any); // outside the lock
    out.misses = std::make_shared<const std::vector<std::uint8_t>>(std::move(misses));
    out.any = std::make_shared<const FailBitmap>(std::move(any));
    std::lock_guard hold(m_lock);
    Keep(m_counts, KeptCounts{std::move(keys), out.misses, out.any}, kKeptCounts);
}

std::size_t SearchContext::bytesHeld() const
{
    std::lock_guard hold(m_lock);
    std::size_t bytes = 0;
    for (const KeptIndex& kept : m_indexes)
        bytes += kept.index->bytes();
    for (const KeptBits& kept : m_bits)
        bytes += kept.bits->capacity() * sizeof(std::uint64_t);
    for (const KeptCounts& kept : m_counts)
        bytes += kept.misses->capacity() + kept.any->capacity() * sizeof(std::uint64_t);
    return bytes;
}

void SearchContext::clear()
{
    std::lock_guard hold(m_lock);
    m_indexes.clear();
    m_bits.clear();
    m_counts.clear();
}

std::shared_ptr<const ExtraTables> MakeExtraTables(SearchContext* context, const ExtraConditions& c)
{
    std::shared_ptr<const ClosenessIndex> index;
    if (context && c.closenessOn() && !c.backTest)
        index = context->closenessIndex(c.pastDraws, std::max(c.maxShared, 0));
    return std::make_shared<const ExtraTables>(c, std::move(index));
}

FullTableFailBits FailBitsFor(SearchContext* context, const ExtraTables& tables, int threads, bool combined)
{
    if (context)
        return context->failBits(tables, threads, combined);
    FullTableFailBits out;
    std::array<bool, kExtraKinds> kinds{};
    for (int kind = ExtraSlot(ConditionId::AcRange); kind < kExtraKinds; ++kind)
        kinds[static_cast<size_t>(kind)] = tables.onSlot(kind);
    std::array<FailBitmap, kExtraKinds> built = BuildFailBitmaps(tables, kinds, threads);
    std::vector<const FailBitmap*> maps;
    for (int kind = 0; kind < kExtraKinds; ++kind)
        if (kinds[static_cast<size_t>(kind)]) {
            auto bits = std::make_shared<const FailBitmap>(std::move(built[static_cast<size_t>(kind)]));
            maps.push_back(bits.get());
            out.bits[static_cast<size_t>(kind)] = std::move(bits);
        }
    if (combined && maps.size() >= 2) {
        std::vector<std::uint8_t> misses;
        FailBitmap any;
        CombineFailBitmaps(maps, misses, any);
        out.misses = std::make_shared<const std::vector<std::uint8_t>>(std::move(misses));
        out.any = std::make_shared<const FailBitmap>(std::move(any));
    }
    return out;
}

} // namespace search

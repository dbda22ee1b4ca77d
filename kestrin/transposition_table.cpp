#include "kestrin/transposition_table.h"

#include <algorithm>
#include <utility>

#include "kestrin/suit_tables.h"

namespace kestrin {

namespace {
// A new table indexes this many slots; it doubles at half load.
constexpr int initialSlotBits = 6;
}  // namespace

CardSet widenPattern(CardSet pattern) {
    CardSet out = 0;
    for (int s = 0; s < suitCount; ++s) {
        const std::uint16_t q = suitOf(pattern, s);
        if (q) out |= suitSet(s, static_cast<std::uint16_t>((0u - lowestRank(q)) & fullSuit));
    }
    return out;
}

TranspositionTable::TranspositionTable() { rebuildIndex(std::size_t{1} << initialSlotBits); }

void TranspositionTable::rebuildIndex(std::size_t slots) {
    index_.assign(slots, 0);
    shift_ = 64;
    for (std::size_t n = slots; n > 1; n >>= 1) --shift_;
    const std::size_t mask = slots - 1;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        std::size_t i = slotOf(buckets_[b].key);
        while (index_[i]) i = (i + 1) & mask;
        index_[i] = static_cast<std::uint32_t>(b + 1);
    }
}

TranspositionTable::BucketRef TranspositionTable::findOrInsert(std::uint64_t key) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = slotOf(key);
    for (; index_[i]; i = (i + 1) & mask)
        if (buckets_[index_[i] - 1].key == key) return index_[i] - 1;
    const BucketRef b = static_cast<BucketRef>(buckets_.size());
    buckets_.push_back(TTBucket{key, noEntry, 0, TTBucket::noSuit});
    index_[i] = b + 1;
    if (2 * buckets_.size() > index_.size()) rebuildIndex(2 * index_.size());
    return b;
}

std::int8_t TranspositionTable::lookup(BucketRef b, CardSet normalised, std::int8_t target,
                                       CardSet* relevant) {
    TTEntry* newer = nullptr;
    for (std::uint32_t e = buckets_[b].newest; e != noEntry;) {
        TTEntry& entry = entries_[e];
        if ((normalised & entry.widened) == entry.pattern) {
            std::int8_t result = -1;
            if (entry.lower >= target)
                result = entry.lower;
            else if (entry.upper < target)
                result = entry.upper;
            if (result >= 0) {
                *relevant |= entry.widened;
                if (newer) {  // one step toward the newest end
                    std::swap(newer->pattern, entry.pattern);
                    std::swap(newer->widened, entry.widened);
                    std::swap(newer->lower, entry.lower);
                    std::swap(newer->upper, entry.upper);
                }
                return result;
            }
        }
        newer = &entry;
        e = entry.next;
    }
    return -1;
}

void TranspositionTable::store(BucketRef b, CardSet pattern, std::int8_t lower, std::int8_t upper) {
    TTBucket& bucket = buckets_[b];
    entries_.push_back(TTEntry{pattern, widenPattern(pattern), lower, upper, bucket.newest});
    bucket.newest = static_cast<std::uint32_t>(entries_.size() - 1);
}

void TranspositionTable::storeLower(BucketRef b, CardSet& pattern, int cardsLeft, CardSet mask,
                                    std::int8_t lower) {
    pattern &= mask;
    store(b, pattern, lower, static_cast<std::int8_t>(cardsLeft >> 2));
}

void TranspositionTable::storeUpper(BucketRef b, CardSet& pattern, CardSet mask, std::int8_t upper) {
    pattern &= mask;
    store(b, pattern, 0, upper);
}

void TranspositionTable::clear() {
    buckets_.clear();
    entries_.clear();
    std::fill(index_.begin(), index_.end(), 0u);
}

void TranspositionTable::purge(std::int8_t bound) {
    std::vector<TTBucket> kept;
    std::vector<TTEntry> keptEntries;
    for (const TTBucket& bucket : buckets_) {
        if (suitLengthCardCount(bucket.key) <= bound) continue;
        TTBucket copy = bucket;
        // Copy the list oldest first so the new one keeps its order.
        std::vector<std::uint32_t> chain;
        for (std::uint32_t e = bucket.newest; e != noEntry; e = entries_[e].next) chain.push_back(e);
        copy.newest = noEntry;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TTEntry entry = entries_[*it];
            entry.next = copy.newest;
            keptEntries.push_back(entry);
            copy.newest = static_cast<std::uint32_t>(keptEntries.size() - 1);
        }
        kept.push_back(copy);
    }
    buckets_.swap(kept);
    entries_.swap(keptEntries);
    rebuildIndex(index_.size());
}

void ttPattern(std::uint16_t out[4], const std::uint16_t relevant[4], const std::uint16_t normalised[4],
               const std::uint16_t actual[4]) {
    for (int s = 0; s < suitCount; ++s)
        out[s] = topRanksTable[actual[s]][suitCountTable[relevant[s] & normalised[s]]];
}

CardSet ttPattern(CardSet relevant, CardSet normalised, CardSet actual) {
    CardSet out = 0;
    const CardSet common = relevant & normalised;
    for (int s = 0; s < suitCount; ++s)
        out |= suitSet(s, topRanksTable[suitOf(actual, s)][suitCountTable[suitOf(common, s)]]);
    return out;
}

}  // namespace kestrin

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
    index_.assign(slots, Slot{0, noEntry});
    shift_ = 64;
    for (std::size_t n = slots; n > 1; n >>= 1) --shift_;
    const std::size_t mask = slots - 1;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        std::size_t i = slotOf(buckets_[b].key);
        while (index_[i].bucket != noEntry) i = (i + 1) & mask;
        index_[i] = Slot{buckets_[b].key, static_cast<std::uint32_t>(b)};
    }
}

TranspositionTable::BucketRef TranspositionTable::findOrInsert(std::uint64_t key) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = slotOf(key);
    for (; index_[i].bucket != noEntry; i = (i + 1) & mask)
        if (index_[i].key == key) return index_[i].bucket;
    const BucketRef b = static_cast<BucketRef>(buckets_.size());
    buckets_.push_back(TTBucket{key, noEntry, 0, TTBucket::noSuit});
    index_[i] = Slot{key, b};
    if (2 * buckets_.size() > index_.size()) rebuildIndex(2 * index_.size());
    return b;
}

std::int8_t TranspositionTable::lookup(BucketRef b, CardSet normalised, std::int8_t target,
                                       CardSet* relevant) {
    // The entry scanned just before the current one (one step newer).
    TTChunk* newerChunk = nullptr;
    int newerIndex = 0;
    for (std::uint32_t c = buckets_[b].newest; c != noEntry;) {
        TTChunk& chunk = chunks_[c];
        for (int i = chunk.count - 1; i >= 0; --i) {
            if ((normalised & chunk.widened[i]) == chunk.pattern[i]) {
                std::int8_t result = -1;
                if (chunk.lower[i] >= target)
                    result = chunk.lower[i];
                else if (chunk.upper[i] < target)
                    result = chunk.upper[i];
                if (result >= 0) {
                    *relevant |= chunk.widened[i];
                    if (newerChunk) {
                        std::swap(newerChunk->widened[newerIndex], chunk.widened[i]);
                        std::swap(newerChunk->pattern[newerIndex], chunk.pattern[i]);
                        std::swap(newerChunk->lower[newerIndex], chunk.lower[i]);
                        std::swap(newerChunk->upper[newerIndex], chunk.upper[i]);
                    }
                    return result;
                }
            }
            newerChunk = &chunk;
            newerIndex = i;
        }
        c = chunk.older;
    }
    return -1;
}

void TranspositionTable::store(BucketRef b, CardSet pattern, std::int8_t lower, std::int8_t upper) {
    TTBucket& bucket = buckets_[b];
    if (bucket.newest == noEntry || chunks_[bucket.newest].count == TTChunk::capacity) {
        chunks_.emplace_back();
        TTChunk& fresh = chunks_.back();
        fresh.older = bucket.newest;
        fresh.count = 0;
        bucket.newest = static_cast<std::uint32_t>(chunks_.size() - 1);
    }
    TTChunk& chunk = chunks_[bucket.newest];
    const int i = chunk.count++;
    chunk.widened[i] = widenPattern(pattern);
    chunk.pattern[i] = pattern;
    chunk.lower[i] = lower;
    chunk.upper[i] = upper;
}

std::size_t TranspositionTable::entryCount() const {
    std::size_t n = 0;
    for (const TTChunk& c : chunks_) n += c.count;
    return n;
}

TTEntry TranspositionTable::entryAt(BucketRef b, int i) const {
    for (std::uint32_t c = buckets_[b].newest; c != noEntry; c = chunks_[c].older) {
        const TTChunk& chunk = chunks_[c];
        if (i < chunk.count) {
            const int k = chunk.count - 1 - i;
            return TTEntry{chunk.pattern[k], chunk.widened[k], chunk.lower[k], chunk.upper[k]};
        }
        i -= chunk.count;
    }
    return TTEntry{0, 0, -1, -1};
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
    chunks_.clear();
    std::fill(index_.begin(), index_.end(), Slot{0, noEntry});
}

void TranspositionTable::purge(std::int8_t bound) {
    std::vector<TTBucket> kept;
    for (const TTBucket& bucket : buckets_)
        if (suitLengthCardCount(bucket.key) > bound) kept.push_back(bucket);
    // Chunks of erased keys stay unused in the pool until the next clear.
    buckets_.swap(kept);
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

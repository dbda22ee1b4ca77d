/*
 * Stores search bounds per position shape. A 64-bit key selects a bucket through an open-addressed
 * index of bucket serials with linear probing. Each bucket owns a block of packed entries in one
 * shared pool, and each entry keeps a card pattern, its widened form and both bounds packed into
 * bits no card uses. Lookups scan a bucket from newest to oldest and move each hit one step toward
 * the newest end. clear and purge keep the index array: clear moves base_ so that old serials read
 * as empty, and purge rebuilds the index.
 */
#include "kestrin/transposition_table.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "kestrin/suit_tables.h"

namespace kestrin {

namespace {
// A new table indexes this many slots; it doubles at half load.
constexpr int initialSlotBits = 6;
// Entries of a bucket's first block: one cache line.
constexpr std::uint32_t entriesPerLine = 64 / sizeof(TTPackedEntry);
constexpr std::uint32_t initialBlock = entriesPerLine;
// Serial written into slots that hold no bucket (above every serial in use).
constexpr std::uint32_t emptySlot = 0xffffffffu;
// A clear that finds base_ past this starts the serials over at 0, so that
// base_ + buckets stays below emptySlot.
constexpr std::uint32_t serialRestart = 0x80000000u;
// The pool's first allocation, in entries.
constexpr std::size_t initialPool = 1024;
// Ends a list of free blocks.
constexpr std::uint32_t noBlock = 0xffffffffu;

// Smallest c with initialBlock << c >= capacity. Block capacities are always initialBlock doubled,
// so 4 * initialBlock gives class 2.
int classOf(std::uint32_t capacity) {
    int c = 0;
    while ((initialBlock << c) < capacity) ++c;
    return c;
}

// Where TTPackedEntry keeps the bounds (see there): four bits each, which
// holds every trick count of a deal.
constexpr int lowLowShift = 13, lowHighShift = 29 - 3;
constexpr int upLowShift = 45, upHighShift = 61 - 3;
constexpr int largestPackedBound = 15;
static_assert(handSize <= largestPackedBound, "a bound of a full deal fits the four spare bits");
static_assert((fullPack >> lowLowShift & 7) == 0 && (fullPack >> (lowHighShift + 3) & 1) == 0 &&
                  (fullPack >> upLowShift & 7) == 0 && (fullPack >> (upHighShift + 3) & 1) == 0,
              "the bounds live in bits that no card uses");

inline CardSet packBounds(std::int8_t lower, std::int8_t upper) {
    assert(lower >= 0 && lower <= largestPackedBound && upper >= 0 && upper <= largestPackedBound);
    const auto lo = static_cast<CardSet>(static_cast<std::uint8_t>(lower));
    const auto up = static_cast<CardSet>(static_cast<std::uint8_t>(upper));
    return (lo & 7) << lowLowShift | (lo & 8) << lowHighShift | (up & 7) << upLowShift |
           (up & 8) << upHighShift;
}
inline std::int8_t lowerOf(CardSet widened) {
    return static_cast<std::int8_t>((widened >> lowLowShift & 7) | (widened >> lowHighShift & 8));
}
inline std::int8_t upperOf(CardSet widened) {
    return static_cast<std::int8_t>((widened >> upLowShift & 7) | (widened >> upHighShift & 8));
}
}  // namespace

// Each suit of the pattern becomes every rank from its lowest card up. A stored pattern then
// matches when, in each of its suits, the normalised cards at or above that lowest card are
// exactly the pattern. Suits the pattern does not hold are unconstrained.
CardSet widenPattern(CardSet pattern) {
    CardSet out = 0;
    for (int s = 0; s < suitCount; ++s) {
        const std::uint16_t q = suitOf(pattern, s);
        if (q) out |= suitSet(s, ranksFrom(lowestRank(q)));
    }
    return out;
}

TranspositionTable::TranspositionTable() {
    std::fill(std::begin(freeBlocks_), std::end(freeBlocks_), noBlock);
    rebuildIndex(std::size_t{1} << initialSlotBits);
}

// slots must be a power of two: the probe wraps with slots - 1, and shift_ becomes 64 -
// log2(slots). Each bucket's serial is base_ plus its position.
void TranspositionTable::rebuildIndex(std::size_t slots) {
    index_.assign(slots, emptySlot);
    shift_ = 64;
    for (std::size_t n = slots; n > 1; n >>= 1) --shift_;
    const std::size_t mask = slots - 1;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        std::size_t i = slotOf(buckets_[b].key);
        while (index_[i] != emptySlot) i = (i + 1) & mask;
        index_[i] = base_ + static_cast<std::uint32_t>(b);
    }
}

// The returned BucketRef is a position in buckets_, so it survives index rebuilds. References into
// buckets_ do not survive a later insert, because push_back may reallocate.
TranspositionTable::BucketRef TranspositionTable::findOrInsert(std::uint64_t key) {
    const std::size_t mask = index_.size() - 1;
    const auto used = static_cast<std::uint32_t>(buckets_.size());
    std::size_t i = slotOf(key);
    for (;; i = (i + 1) & mask) {
        // Unsigned: serials of earlier positions and emptySlot land >= used.
        const std::uint32_t b = index_[i] - base_;
        // The first stale or empty slot ends the probe, and a new key takes that slot.
        if (b >= used) break;
        const TTBucket& bucket = buckets_[b];
        if (bucket.key == key) {
            if (bucket.count) {
                // The scan starts at the newest entry and walks down.
                const TTPackedEntry* newest = pool_.get() + bucket.first + bucket.count - 1;
                __builtin_prefetch(newest);
                if (bucket.count > entriesPerLine)
                    __builtin_prefetch(newest - entriesPerLine);
            }
            return b;
        }
    }
    buckets_.push_back(TTBucket{key, 0, 0, 0, 0, TTBucket::noSuit});
    index_[i] = base_ + used;
    // Doubling past half load keeps free slots, so every probe ends.
    if (2 * buckets_.size() > index_.size()) rebuildIndex(2 * index_.size());
    return used;
}

// An entry answers when its lower bound reaches target, or its upper bound falls below it. A
// result >= target proves target, and a smaller one refutes it.
std::int8_t TranspositionTable::lookup(BucketRef b, CardSet normalised, std::int8_t target,
                                       CardSet* relevant) {
    const TTBucket& bucket = buckets_[b];
    TTPackedEntry* const oldest = pool_.get() + bucket.first;
    TTPackedEntry* const newest = oldest + bucket.count;
    for (TTPackedEntry* e = newest; e != oldest;) {
        --e;
        if ((normalised & e->widened) != e->pattern) continue;
        std::int8_t result = lowerOf(e->widened);
        if (result < target) {
            result = upperOf(e->widened);
            if (result >= target) continue;
        }
        *relevant |= e->widened & fullPack;
        // Swapping a hit with the entry above it lets often-used entries drift toward the start of
        // the scan.
        if (e + 1 != newest) std::swap(e[0], e[1]);
        return result;
    }
    return -1;
}

void TranspositionTable::reservePool(std::size_t entries) {
    if (entries <= poolCapacity_) return;
    // Growth is geometric and copies only the used entries, so pointers into the pool do not
    // survive it.
    const std::size_t capacity = std::max({entries, initialPool, 2 * poolCapacity_});
    std::unique_ptr<TTPackedEntry[]> fresh(new TTPackedEntry[capacity]);
    std::copy_n(pool_.get(), poolUsed_, fresh.get());
    pool_ = std::move(fresh);
    poolCapacity_ = capacity;
}

void TranspositionTable::growBlock(TTBucket& bucket) {
    const std::uint32_t capacity = bucket.capacity ? 2 * bucket.capacity : initialBlock;
    if (bucket.capacity && bucket.first + bucket.capacity == poolUsed_) {
        // The block ends the pool: it grows where it is.
        reservePool(std::size_t{bucket.first} + capacity);
        poolUsed_ = bucket.first + capacity;
        bucket.capacity = capacity;
        return;
    }
    const int c = classOf(capacity);
    std::uint32_t start = freeBlocks_[c];
    if (start != noBlock) {
        // A free block's first entry holds, in its pattern field, the next block of its class.
        freeBlocks_[c] = static_cast<std::uint32_t>(pool_[start].pattern);
    } else {
        reservePool(std::size_t{poolUsed_} + capacity);
        start = poolUsed_;
        poolUsed_ += capacity;
    }
    std::copy_n(pool_.get() + bucket.first, bucket.count, pool_.get() + start);
    if (bucket.capacity) {
        const int old = c - 1;
        // The old block is half the new capacity, so it joins class c - 1.
        pool_[bucket.first].pattern = freeBlocks_[old];
        freeBlocks_[old] = bucket.first;
    }
    bucket.first = start;
    bucket.capacity = capacity;
}

void TranspositionTable::store(BucketRef b, CardSet pattern, std::int8_t lower, std::int8_t upper) {
    TTBucket& bucket = buckets_[b];
    if (bucket.count == bucket.capacity) growBlock(bucket);
    // Entries go in newest-last, which is the order that lookup and entryAt read back.
    pool_[bucket.first + bucket.count++] = TTPackedEntry{widenPattern(pattern) | packBounds(lower, upper), pattern};
}

std::size_t TranspositionTable::entryCount() const {
    std::size_t n = 0;
    for (const TTBucket& b : buckets_) n += b.count;
    return n;
}

TTEntry TranspositionTable::entryAt(BucketRef b, int i) const {
    const TTBucket& bucket = buckets_[b];
    // i = 0 is the newest entry. An out-of-range i gives bounds of -1.
    if (i < 0 || static_cast<std::uint32_t>(i) >= bucket.count) return TTEntry{0, 0, -1, -1};
    const TTPackedEntry& e = pool_[bucket.first + bucket.count - 1 - static_cast<std::uint32_t>(i)];
    return TTEntry{e.pattern, e.widened & fullPack, lowerOf(e.widened), upperOf(e.widened)};
}

void TranspositionTable::storeLower(BucketRef b, CardSet& pattern, int cardsLeft, CardSet mask,
                                    std::int8_t lower) {
    pattern &= mask;
    // The upper bound is every trick left. pattern is masked in the caller's variable.
    store(b, pattern, lower, static_cast<std::int8_t>(cardsLeft >> 2));
}

void TranspositionTable::storeUpper(BucketRef b, CardSet& pattern, CardSet mask, std::int8_t upper) {
    pattern &= mask;
    store(b, pattern, 0, upper);
}

void TranspositionTable::clear() {
    // Moving base_ past every serial in use empties the index without touching it. Buckets, pool
    // and free lists restart empty.
    base_ += static_cast<std::uint32_t>(buckets_.size());
    buckets_.clear();
    poolUsed_ = 0;
    std::fill(std::begin(freeBlocks_), std::end(freeBlocks_), noBlock);
    if (base_ > serialRestart) {
        base_ = 0;
        // After the restart, old serials may lie at or above the new base, so the index must be
        // wiped before any lookup.
        std::fill(index_.begin(), index_.end(), emptySlot);
    }
}

// Keeps only the buckets whose key counts more than bound cards. Rebuilding renumbers the serials
// by new position, so earlier BucketRefs no longer name the same bucket.
void TranspositionTable::purge(std::int8_t bound) {
    std::vector<TTBucket> kept;
    for (const TTBucket& bucket : buckets_)
        if (suitLengthCardCount(bucket.key) > bound) kept.push_back(bucket);
    // Blocks of erased keys stay unused in the pool until the next clear.
    buckets_.swap(kept);
    rebuildIndex(index_.size());
}

void ttPattern(std::uint16_t out[4], const std::uint16_t relevant[4], const std::uint16_t normalised[4],
               const std::uint16_t actual[4]) {
    for (int s = 0; s < suitCount; ++s)
        out[s] = topRanksTable[actual[s]][suitCountTable[relevant[s] & normalised[s]]];
}

// Each suit keeps as many of its highest actual cards as the relevant set has normalised cards,
// plus all ranks above them. For example, two relevant normalised cards against actual K, 9, 4
// give the ranks from the nine up.
CardSet ttPattern(CardSet relevant, CardSet normalised, CardSet actual) {
    CardSet out = 0;
    const CardSet common = relevant & normalised;
    for (int s = 0; s < suitCount; ++s)
        out |= suitSet(s, topRanksTable[suitOf(actual, s)][suitCountTable[suitOf(common, s)]]);
    return out;
}

}  // namespace kestrin

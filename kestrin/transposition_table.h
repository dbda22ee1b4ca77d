#pragma once
// Bounds on the tricks of the side on lead at trick starts, keyed by the
// suit-length key and matched on normalised cards.
//
// Layout: an open-addressing index of bucket serials (power-of-two size,
// linear probing) over a vector of buckets; each bucket owns one contiguous
// block of entries in the table's entry pool, oldest first, newest last. A
// full block moves to a free block of twice its size, or to the pool's end,
// and joins the free blocks of its own size; so a scan reads consecutive
// memory from the newest entry down, a store is an append, and clearing
// keeps the memory for the next position.
#include <cstdint>
#include <memory>
#include <vector>

#include "kestrin/card.h"

namespace kestrin {

// One stored bound (as read back by entryAt; stored by field in chunks).
struct TTEntry {
    CardSet pattern;    // normalised cards the bound depends on (top cards per suit)
    CardSet widened;    // per suit: ranks from the pattern's lowest card up
    std::int8_t lower;  // the side on lead takes at least this many
    std::int8_t upper;  // and at most this many
};

// One stored bound in the entry pool. `widened` holds the widened pattern in
// the rank bits 0-12 of each 16-bit suit lane; the lanes' spare bits 13-15
// carry the bounds, which a position (no spare bits set) masks away in the
// match (normalised & widened) == pattern:
//   bits 13-15 lower bits 0-2, bit 29 lower bit 3,
//   bits 45-47 upper bits 0-2, bit 61 upper bit 3.
struct TTPackedEntry {
    CardSet widened;
    CardSet pattern;
};

struct TTBucket {
    static constexpr std::uint8_t noSuit = 5;
    std::uint64_t key;
    std::uint32_t first;     // pool index of the block's oldest entry
    std::uint32_t count;     // entries in use
    std::uint32_t capacity;  // entries the block holds
    std::uint16_t bestGroup; // lead group of the last cut-off at this key
    std::uint8_t bestSuit;   // its suit; noSuit = none yet
};

// Per suit: all ranks from the lowest card of the lane up to the ace.
CardSet widenPattern(CardSet pattern);

class TranspositionTable {
public:
    using BucketRef = std::uint32_t;

    TranspositionTable();

    // Number of the key's bucket, inserting an empty one when missing. The
    // number stays valid until the table is cleared or purged. Starts
    // loading the bucket's newest entries for the lookup that follows.
    BucketRef findOrInsert(std::uint64_t key);
    TTBucket& bucket(BucketRef b) { return buckets_[b]; }

    // The deciding bound for target, or -1; a hit moves one place toward the
    // newest end and adds its widened pattern to *relevant.
    std::int8_t lookup(BucketRef b, CardSet normalised, std::int8_t target, CardSet* relevant);
    // pattern &= mask; stores {pattern, lower, cardsLeft / 4}.
    void storeLower(BucketRef b, CardSet& pattern, int cardsLeft, CardSet mask, std::int8_t lower);
    // pattern &= mask; stores {pattern, 0, upper}.
    void storeUpper(BucketRef b, CardSet& pattern, CardSet mask, std::int8_t upper);

    void clear();
    // Erases every key holding at most `bound` cards.
    void purge(std::int8_t bound);

    std::size_t keyCount() const { return buckets_.size(); }
    std::size_t entryCount() const;
    // Entry i of a bucket counted from the newest (i = 0), for inspection.
    TTEntry entryAt(BucketRef b, int i) const;

private:
    void store(BucketRef b, CardSet pattern, std::int8_t lower, std::int8_t upper);
    void growBlock(TTBucket& bucket);
    // Room for the pool's first `entries` entries, keeping those in use.
    void reservePool(std::size_t entries);
    void rebuildIndex(std::size_t slots);
    std::size_t slotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    // A slot holds the serial of a bucket: base_ + its number. Serials only
    // grow, so the slots of earlier positions (below base_) read as empty
    // and a clear needs no pass over the index.
    std::vector<std::uint32_t> index_;
    int shift_;
    std::uint32_t base_ = 0;
    std::vector<TTBucket> buckets_;
    // Blocks hold initialBlock << c entries for a size class c.
    static constexpr int blockClasses = 32;
    // Entries left uninitialised until a block takes them.
    std::unique_ptr<TTPackedEntry[]> pool_;
    std::size_t poolCapacity_ = 0;
    std::uint32_t poolUsed_ = 0;  // pool entries handed out to blocks
    // Per size class, the first free block; each free block keeps the next
    // one's index in its first entry's pattern. noBlock ends a list.
    std::uint32_t freeBlocks_[blockClasses];
};

// Per suit: topRanksTable[actual][number of cards in (relevant & normalised)],
// i.e. a pattern of normalised top cards as ranks of the actual holding.
void ttPattern(std::uint16_t out[4], const std::uint16_t relevant[4], const std::uint16_t normalised[4],
               const std::uint16_t actual[4]);
CardSet ttPattern(CardSet relevant, CardSet normalised, CardSet actual);

}  // namespace kestrin

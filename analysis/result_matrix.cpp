/*
 * Turns a batch's pairwise records into values for each move group. For each group it finds the
 * heaviest set of deals that are pairwise compatible, and credits that set's weight, as a share of
 * the batch weight plus the skipped weight, to the group's cards. A deal joins through addDeal,
 * which resets pairIndex, and then through one addPairResult per older deal in index order. The
 * win-lose matrix keeps the compatibility masks directly; the trick matrix keeps pair values and
 * builds masks afresh for each level.
 */
#include "analysis/result_matrix.h"


using kestrin::Move;
using kestrin::RootMoveList;

namespace {

constexpr std::uint64_t bit(unsigned i) { return std::uint64_t{1} << i; }

// Exact maximum-weight search over compatible sets. It branches on the
// candidate with the fewest compatible partners and takes a candidate
// compatible with all the others at once. A branch ends when the candidates
// left cannot lift it above the best set found so far: colouring them
// greedily into classes of mutually incompatible deals, a compatible set holds
// at most one deal of each class, so the heaviest deal of every class summed
// bounds what they can add.
class SubsetSearch {
public:
    SubsetSearch(const std::vector<std::uint64_t>& masks, const std::vector<long double>& weights)
        : masks(masks), weights(weights) {}

    // bestFound restarts on each call; with no candidates the result is 0.
    long double best(std::uint64_t candidates) {
        bestFound = 0;
        search(candidates, 0);
        return bestFound;
    }

private:
    // Counts of compatible partners never reach this.
    static constexpr int kAboveAnyCount = 1000;

    void search(std::uint64_t set, long double taken) {
        while (set) {
            unsigned pivot = 0;
            int fewest = kAboveAnyCount;
            bool takenAtOnce = false;
            for (std::uint64_t rest = set; rest; rest &= rest - 1) {
                const unsigned j = static_cast<unsigned>(__builtin_ctzll(rest));
                const std::uint64_t compatible = masks[j] & set;
                // A candidate compatible with all remaining ones, itself included, belongs to some
                // best set because weights are not negative, so it is taken without branching.
                if (compatible == set) {
                    taken += weights[j];
                    set &= ~bit(j);
                    takenAtOnce = true;
                    break;
                }
                const int count = __builtin_popcountll(compatible);
                // The fewest partners make the branch that keeps the pivot the smallest.
                if (count < fewest) {
                    fewest = count;
                    pivot = j;
                }
            }
            if (takenAtOnce) continue;
            // Prunes on the colouring bound; when taken already beats the best, the margin is
            // negative and any non-empty set passes it.
            if (!canBeat(set, bestFound - taken)) return;
            search(set & ~bit(pivot) & masks[pivot], taken + weights[pivot]);
            // Without the pivot: the same set less one candidate.
            set &= ~bit(pivot);
        }
        if (taken > bestFound) bestFound = taken;
    }

    // Whether the candidates may add more than `margin`: colour class by
    // class, stopping as soon as the bound passes it.
    bool canBeat(std::uint64_t set, long double margin) const {
        long double bound = 0;
        while (set) {
            long double heaviest = 0;
            // One colour class: each pick drops its partners from open, so later picks are
            // incompatible with all earlier ones. E.g. deals 0, 1, 2 with only 0 and 2 compatible
            // give the classes {0, 1} and {2}.
            for (std::uint64_t open = set; open;) {
                const unsigned j = static_cast<unsigned>(__builtin_ctzll(open));
                if (weights[j] > heaviest) heaviest = weights[j];
                set &= ~bit(j);
                open &= ~(masks[j] | bit(j));
            }
            bound += heaviest;
            if (bound > margin) return true;
        }
        return false;
    }

    const std::vector<std::uint64_t>& masks;
    const std::vector<long double>& weights;
    long double bestFound = 0;
};

long double totalWeight(const std::vector<long double>& weights) {
    long double sum = 0;
    for (long double w : weights) sum += w;
    return sum;
}

}  // namespace

long double bestSubsetWeight(const std::vector<std::uint64_t>& masks, const std::vector<long double>& weights,
                             std::uint64_t candidates) {
    return SubsetSearch(masks, weights).best(candidates);
}

// ---------------------------------------------------------------------------
// Win-lose

ResultMatrixWinLoose::ResultMatrixWinLoose(const RootMoveList& moves)
    : rowCount(static_cast<std::uint32_t>(moves.size())), pairIndex(0) {
    addDeal(moves);
}

void ResultMatrixWinLoose::addDeal(const RootMoveList& moves) {
    const unsigned n = static_cast<unsigned>(rows[0].size());
    for (std::uint32_t i = 0; i < rowCount; ++i) rows[i].push_back(moves.moves[i].value != 0 ? bit(n) : 0);
    // pairIndex restarts at 0, so the following addPairResult calls pair the new deal with deals
    // 0, 1, ... in that order.
    pairIndex = 0;
}

void ResultMatrixWinLoose::addPairResult(const RootMoveList& moves) {
    const unsigned newest = static_cast<unsigned>(rows[0].size()) - 1, older = pairIndex;
    for (std::uint32_t i = 0; i < rowCount; ++i)
        if (moves.moves[i].value != 0) {
            // Both masks get the bit, which keeps them symmetric.
            rows[i][newest] |= bit(older);
            rows[i][older] |= bit(newest);
        }
    ++pairIndex;
}

void ResultMatrixWinLoose::clear(const RootMoveList& moves) {
    for (auto& row : rows) row.clear();
    addDeal(moves);
}

void ResultMatrixWinLoose::addToResults(Results& results, const std::vector<long double>& weights,
                                        const RootMoveList& moves, long double skipped) const {
    const std::size_t n = weights.size();
    if (n == 0 || rowCount == 0) return;
    const long double batch = totalWeight(weights);
    // A batch of no weight at all has no value to give (0 / 0).
    if (!(batch + skipped > 0)) return;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        // Only the first n deals whose mask is not empty take part.
        std::uint64_t candidates = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (rows[i][j] != 0) candidates |= bit(static_cast<unsigned>(j));
        const long double biggest = bestSubsetWeight(rows[i], weights, candidates);
        const Move& m = moves.moves[i];
        // The value is the best set's share of batch plus skipped weight, weighted n times the
        // batch. E.g. weights 1, 1, 1, skipped 1 and best set {0, 2} give value 2 / 4 = 0.5 with
        // weight 9.
        results.add(m.suit, m.group, biggest / (batch + skipped), n * batch);
    }
}

// ---------------------------------------------------------------------------
// Tricks

ResultMatrixTrickBased::ResultMatrixTrickBased(const RootMoveList& moves)
    : rowCount(static_cast<std::uint32_t>(moves.size())), pairIndex(0) {
    addDeal(moves);
}

void ResultMatrixTrickBased::addDeal(const RootMoveList& moves) {
    const std::size_t n = rows[0].values.size();
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const int v = moves.moves[i].value;
        // The new row has one slot per deal so far, itself last; addPairResult fills the slots for
        // older deals.
        rows[i].values.emplace_back(n + 1, 0);
        rows[i].values.back()[n] = v;
        if (v != 0) rows[i].levels.insert(v);
    }
    pairIndex = 0;
}

void ResultMatrixTrickBased::addPairResult(const RootMoveList& moves) {
    const std::size_t newest = rows[0].values.size() - 1, older = pairIndex;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const int v = moves.moves[i].value;
        auto& values = rows[i].values;
        if (values[newest].size() < older + 1) values[newest].resize(older + 1, 0);
        values[newest][older] = v;
        // An older deal's row is shorter than the newest index, so it is widened first.
        if (values[older].size() < newest + 1) values[older].resize(newest + 1, 0);
        values[older][newest] = v;
        if (v != 0) rows[i].levels.insert(v);
    }
    ++pairIndex;
}

void ResultMatrixTrickBased::clear(const RootMoveList& moves) {
    for (Row& row : rows) {
        row.values.clear();
        row.values.shrink_to_fit();
        row.levels.clear();
    }
    addDeal(moves);
}

void ResultMatrixTrickBased::addToResults(Results& results, const std::vector<long double>& weights,
                                          const RootMoveList& moves, long double skipped) const {
    const std::size_t n = weights.size();
    if (n == 0 || rowCount == 0) return;
    const long double batch = totalWeight(weights);
    if (!(batch + skipped > 0)) return;
    std::vector<std::uint64_t> masks;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const Row& row = rows[i];
        long double total = 0, previous = 0;
        masks.assign(row.values.size(), 0);
        // Levels run from highest down; deals j and k are compatible when their pair value reaches
        // the level, so masks only grow and reached never falls as the level drops.
        for (auto level = row.levels.rbegin(); level != row.levels.rend(); ++level) {
            std::uint64_t candidates = 0;
            for (std::size_t j = 0; j < row.values.size(); ++j) {
                std::uint64_t mask = 0;
                for (std::size_t k = 0; k < row.values[j].size(); ++k)
                    if (row.values[j][k] >= *level) mask |= bit(static_cast<unsigned>(k));
                masks[j] = mask;
                if (j < n && mask != 0) candidates |= bit(static_cast<unsigned>(j));
            }
            const long double reached = bestSubsetWeight(masks, weights, candidates);
            // Each level adds its value times the weight first reached at it. E.g. levels 3 then 2
            // reaching 1.0 then 2.5 give 3 × 1.0 + 2 × 1.5 = 6.
            total += *level * (reached - previous);
            previous = reached;
        }
        const Move& m = moves.moves[i];
        results.add(m.suit, m.group, total / (batch + skipped), n * batch);
    }
}

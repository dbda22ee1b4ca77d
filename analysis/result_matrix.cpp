#include "analysis/result_matrix.h"

#include <algorithm>

using kestrin::Move;
using kestrin::RootMoveList;

namespace {

constexpr std::uint64_t bit(unsigned i) { return std::uint64_t{1} << i; }

// Exact search: take at once a candidate compatible with all the others,
// else branch on the one with the fewest compatible partners.
class SubsetSearch {
public:
    SubsetSearch(const std::vector<std::uint64_t>& masks, const std::vector<double>& weights,
                 unsigned long steps)
        : masks(masks), weights(weights), stepsLeft(steps) {}

    long double best(std::uint64_t set) {
        long double taken = 0;
        while (set) {
            if (stepsLeft == 0) return taken + greedy(set);
            --stepsLeft;
            unsigned pivot = 0;
            int fewest = kAboveAnyCount;
            bool takenAtOnce = false;
            for (std::uint64_t rest = set; rest; rest &= rest - 1) {
                const unsigned j = static_cast<unsigned>(__builtin_ctzll(rest));
                const std::uint64_t compatible = masks[j] & set;
                if (compatible == set) {
                    taken += weights[j];
                    set &= ~bit(j);
                    takenAtOnce = true;
                    break;
                }
                const int count = __builtin_popcountll(compatible);
                if (count < fewest) {
                    fewest = count;
                    pivot = j;
                }
            }
            if (takenAtOnce) continue;
            const std::uint64_t without = set & ~bit(pivot);
            const long double with = best(without & masks[pivot]) + weights[pivot];
            // The other branch cannot beat `with` when all its weight does not.
            if (weightOf(without) <= with) return taken + with;
            const long double other = best(without);
            return taken + (with > other ? with : other);
        }
        return taken;
    }

private:
    // Counts of compatible partners never reach this.
    static constexpr int kAboveAnyCount = 1000;

    long double weightOf(std::uint64_t set) const {
        long double sum = 0;
        for (; set; set &= set - 1) sum += weights[static_cast<unsigned>(__builtin_ctzll(set))];
        return sum;
    }
    // Budget spent: repeatedly take the candidate with the most partners left.
    long double greedy(std::uint64_t set) const {
        long double sum = 0;
        while (set) {
            unsigned pick = 0;
            int most = -1;
            for (std::uint64_t rest = set; rest; rest &= rest - 1) {
                const unsigned j = static_cast<unsigned>(__builtin_ctzll(rest));
                const int count = __builtin_popcountll(masks[j] & set & ~bit(j));
                if (count > most) {
                    most = count;
                    pick = j;
                }
            }
            sum += weights[pick];
            set &= ~bit(pick) & masks[pick];
        }
        return sum;
    }

    const std::vector<std::uint64_t>& masks;
    const std::vector<double>& weights;
    unsigned long stepsLeft;
};

long double totalWeight(const std::vector<double>& weights) {
    long double sum = 0;
    for (double w : weights) sum += w;
    return sum;
}

}  // namespace

long double bestSubsetWeight(const std::vector<std::uint64_t>& masks, const std::vector<double>& weights,
                             std::uint64_t candidates, unsigned long maxSteps) {
    return SubsetSearch(masks, weights, maxSteps).best(candidates);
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
    pairIndex = 0;
}

void ResultMatrixWinLoose::addPairResult(const RootMoveList& moves) {
    const unsigned newest = static_cast<unsigned>(rows[0].size()) - 1, older = pairIndex;
    for (std::uint32_t i = 0; i < rowCount; ++i)
        if (moves.moves[i].value != 0) {
            rows[i][newest] |= bit(older);
            rows[i][older] |= bit(newest);
        }
    ++pairIndex;
}

void ResultMatrixWinLoose::clear(const RootMoveList& moves) {
    for (auto& row : rows) row.clear();
    addDeal(moves);
}

void ResultMatrixWinLoose::addToResults(Results& results, const std::vector<double>& weights,
                                        const RootMoveList& moves, double skipped) const {
    const std::size_t n = weights.size();
    if (n == 0 || rowCount == 0) return;
    const double batch = static_cast<double>(totalWeight(weights));
    // A batch of no weight at all has no value to give (0 / 0).
    if (!(batch + skipped > 0)) return;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        std::uint64_t candidates = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (rows[i][j] != 0) candidates |= bit(static_cast<unsigned>(j));
        const long double biggest = bestSubsetWeight(rows[i], weights, candidates);
        const Move& m = moves.moves[i];
        results.add(m.suit, m.group, static_cast<double>(biggest / (batch + skipped)),
                    static_cast<double>(n) * batch);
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

void ResultMatrixTrickBased::addToResults(Results& results, const std::vector<double>& weights,
                                          const RootMoveList& moves, double skipped) const {
    const std::size_t n = weights.size();
    if (n == 0 || rowCount == 0) return;
    const double batch = static_cast<double>(totalWeight(weights));
    if (!(batch + skipped > 0)) return;
    std::vector<std::uint64_t> masks;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const Row& row = rows[i];
        long double total = 0, previous = 0;
        masks.assign(row.values.size(), 0);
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
            total += *level * (reached - previous);
            previous = reached;
        }
        const Move& m = moves.moves[i];
        results.add(m.suit, m.group, static_cast<double>(total / (batch + skipped)),
                    static_cast<double>(n) * batch);
    }
}

#pragma once
// Pairwise records of a batch of deals for the Biggest-Set estimator: for
// every move group how it fares on each deal alone and on each pair of deals
// valued together by the two-deal search.
#include <cstdint>
#include <set>
#include <vector>

#include "analysis/results.h"
#include "kestrin/move.h"

// Deals are at most this many per batch, so a set of them fits one 64-bit word.
constexpr std::size_t kBatchDeals = 62;

// Greatest total weight of a subset of the candidates in which every two deals
// are compatible: deals j and k are when bit k of masks[j] is set, and the
// masks are symmetric (bit j of masks[j] says deal j counts at all). Exact on
// every input whose weights are not negative.
long double bestSubsetWeight(const std::vector<std::uint64_t>& masks, const std::vector<long double>& weights,
                             std::uint64_t candidates);

class ResultMatrix {
public:
    virtual ~ResultMatrix() = default;
    // Records the move values of the pair of the next older deal with the newest.
    virtual void addPairResult(const kestrin::RootMoveList& moves) = 0;
    // Records a new deal from its single-deal move values.
    virtual void addDeal(const kestrin::RootMoveList& moves) = 0;
    // Forgets every deal, then records the list's deal as deal 0.
    virtual void clear(const kestrin::RootMoveList& moves) = 0;
    // Credits every row: the weight of the biggest compatible set of the first
    // weights.size() deals, over the batch's weight plus the skipped weight.
    virtual void addToResults(Results& results, const std::vector<long double>& weights,
                              const kestrin::RootMoveList& moves, long double skipped) const = 0;
};

// Win-lose: mask j of row i holds bit j when group i makes on deal j alone
// and bit k when it makes on deals j and k together.
class ResultMatrixWinLoose : public ResultMatrix {
public:
    explicit ResultMatrixWinLoose(const kestrin::RootMoveList& moves);
    void addPairResult(const kestrin::RootMoveList& moves) override;
    void addDeal(const kestrin::RootMoveList& moves) override;
    void clear(const kestrin::RootMoveList& moves) override;
    void addToResults(Results& results, const std::vector<long double>& weights,
                      const kestrin::RootMoveList& moves, long double skipped) const override;

    std::vector<std::uint64_t> rows[kestrin::maxMoves];
    std::uint32_t rowCount;
    std::uint32_t pairIndex;
};

// Tricks: values[j][k] is group i's value on deals j and k together,
// values[j][j] on deal j alone; levels holds every value other than 0.
class ResultMatrixTrickBased : public ResultMatrix {
public:
    struct Row {
        std::vector<std::vector<int>> values;
        std::set<int> levels;
    };

    explicit ResultMatrixTrickBased(const kestrin::RootMoveList& moves);
    void addPairResult(const kestrin::RootMoveList& moves) override;
    void addDeal(const kestrin::RootMoveList& moves) override;
    void clear(const kestrin::RootMoveList& moves) override;
    void addToResults(Results& results, const std::vector<long double>& weights,
                      const kestrin::RootMoveList& moves, long double skipped) const override;

    Row rows[kestrin::maxMoves];
    std::uint32_t rowCount;
    std::uint32_t pairIndex;
};

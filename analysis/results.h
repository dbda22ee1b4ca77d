#pragma once
// Per-card table of weighted sample values.
//
// Entry of a card: 4 x rank index + suit (rank index 0 = deuce .. 12 = ace;
// suit 0 clubs .. 3 spades), so the deuces come first, clubs before spades.
#include <cstdint>
#include <string>

// Sums in extended precision, as the deals' weights are: a deal may weigh
// more than the largest double (a history weight times a constraint's
// value), and neither a sum nor the products that compare two means may
// overflow (which would leave the cards no value but nan).
struct ResultEntry {
    long double sum = 0;     // sum of value x weight over the credited samples
    long double weight = 0;  // sum of their weights; 0 = no value yet
};

constexpr int kCardEntries = 52;

// Table index of a card packed as suit | rank bit << 16.
int resultIndex(uint32_t packedCard);
// Table index of the card of rank bit `rank` in `suit`.
int resultIndex(int suit, uint16_t rank);

struct Results {
    ResultEntry entries[kCardEntries];

    ResultEntry& operator[](int i) { return entries[i]; }
    const ResultEntry& operator[](int i) const { return entries[i]; }

    // Credits value with weight to every card of the rank mask in suit.
    void add(uint8_t suit, uint16_t cards, long double value, long double weight) {
        const long double product = value * weight;
        const int lane = suit;
        for (unsigned rest = cards; rest != 0; rest &= rest - 1) {
            ResultEntry& entry = entries[4 * __builtin_ctz(rest) + lane];
            entry.sum += product;
            entry.weight += weight;
        }
    }

    void addScaled(const Results& other, double x);
    void clear();
};

// Whether the entry has a mean: a weight, and a finite sum / weight.
bool hasMean(const ResultEntry& entry);

// Mean of the entry in fixed notation, "?" when it has none.
std::string formatResultValue(const ResultEntry& entry, bool percent, int precision);
// "sum / weight" followed by " = " and the mean when it has one.
std::string formatResultRatio(const ResultEntry& entry, bool percent, int precision);

/*
 * Maps a strain chosen at run time onto the compile-time strain argument of laterTricks, passing
 * every other argument through unchanged. Any value other than the four suits, NoTrump included,
 * takes the NoTrump instantiation.
 */
#pragma once
// The later-tricks bound with the strain chosen at run time, for tests that
// draw the strain.
#include "kestrin/later_tricks.h"

inline int laterTricksByStrain(int strain, kestrin::CardSet* pattern, int leader, kestrin::PreparedHands& h,
                               kestrin::CardSet remaining, std::uint64_t key, int target, int tricksLeft) {
    using namespace kestrin;
    switch (strain) {
    case Clubs: return laterTricks<Clubs>(pattern, leader, h, remaining, key, target, tricksLeft);
    case Diamonds: return laterTricks<Diamonds>(pattern, leader, h, remaining, key, target, tricksLeft);
    case Hearts: return laterTricks<Hearts>(pattern, leader, h, remaining, key, target, tricksLeft);
    case Spades: return laterTricks<Spades>(pattern, leader, h, remaining, key, target, tricksLeft);
    default: return laterTricks<NoTrump>(pattern, leader, h, remaining, key, target, tricksLeft);
    }
}

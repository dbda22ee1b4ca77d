#pragma once
// A double-dummy solver that follows a real sequence of played cards: it
// keeps the history from the start of the deal and the opening leader,
// knows whose turn it is, plays and takes back cards given as text commands
// and asks the engine its questions for the side on play.
//
// Commands (white-space separated, executed in order):
//   card   "HA", "AH", "h10", "Hx", "xH", "H" (lowest heart), "A" (the only
//          ace the player may play), "x" (the lowest card of the only suit)
//   u      take back one card (nothing on an empty history)
//   ut     take back the trick holding the last card
//   ua     take back every card
// A bad token throws a parser_error; the cards played before it stay played.
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "kestrin/card.h"
#include "kestrin/dd_solver.h"
#include "kestrin/move.h"
#include "kestrin/trick.h"

namespace kestrin {

class InteractiveDDSolver : public DDSolver {
public:
    PlayHistory history;  // cards played since the start of the deal
    int leader = North;   // player leading the first trick

    // The creator fills and prepares `hands`, sets leader and trump, then
    // calls reset before anything else. Defined out of line so that
    // `new InteractiveDDSolver()` does not zero the engine's lazily filled
    // tables (megabytes per solver).
    InteractiveDDSolver();
    ~InteractiveDDSolver() override;
    // Empties the history; the position becomes the whole deal.
    void reset() override;

    // ---- Position ----------------------------------------------------------
    int whoseTurn() const;
    // Holder of the last card played; the history must not be empty.
    int lastPlayer() const;
    // Holder of a card of the deal (as dealt).
    int holderOf(int suit, std::uint16_t rank) const;
    // The trick in progress (zeroed at a trick boundary).
    Trick trickInProgress() const;

    // ---- Questions for the side on play -----------------------------------
    // Whether it takes at least n of the remaining tricks.
    bool canTake(std::int8_t n);
    // Its remaining tricks, the trick in progress counted whole.
    std::int8_t tricks();
    // Complete tricks of the history won per seat; returns out.
    std::uint8_t* tricksTaken(std::uint8_t out[playerCount]) const;
    // Remaining cards of the suit the player on turn may play.
    std::uint16_t playableCards(int suit) const;
    // Writes the tricks of each move; returns the best.
    Move* valueMoves(Move* first, Move* last);
    // The best legal move group of the player on turn (value set); a zero
    // move when no card is left.
    Move bestMove();
    // The group of the card's holder that holds the card (value unset).
    Move equivalentGroup(std::uint8_t suit, std::uint16_t card) const;
    // Each card of the trick in progress into its player's slot; other
    // slots are left alone. Returns out.
    Card* currentTrick(Card out[playerCount]) const;
    // The remaining cards with the trick in progress.
    void writeCurrentTrick(std::ostream& out) const;
    // The same with the values of the legal moves of the player on turn.
    void writeAnalysis(std::ostream& out);
    // Tricks by strain from here (see DDSolver::tricksTable).
    bool tricksTable(std::uint32_t out[strainCount]) const;

    // ---- Playing and taking back ------------------------------------------
    void playUnchecked(std::uint8_t suit, std::uint16_t rank);
    // False when the card is not remaining, or (unless anyPlayer) not held
    // by the player on turn.
    bool playIfAllowed(std::uint8_t suit, std::uint16_t rank, bool anyPlayer);
    // suit -1: the suit led when the player can follow, else the only suit
    // that fits; rank 0: the lowest card. False when no card fits.
    bool play(int suit, std::uint16_t rank, bool anyPlayer);
    bool undoCard();
    // False when the history runs out first.
    bool undoCards(int n);
    // The cards of the trick holding the last card.
    bool undoTrick();
    // A zero byte anywhere in a command is an unexpected character.
    void readCommands(std::istream& in, bool anyPlayer);
    // A null text is no command.
    void executeCommands(const char* text, bool anyPlayer);
    void executeCommands(std::string_view text, bool anyPlayer);

private:
    // The legal move groups of the player on turn, unvalued.
    void buildLegalMoves(RootMoveList& list, const Trick& trick) const;
};

}  // namespace kestrin

/*
 * Tracks a real sequence of played cards on top of the double-dummy engine and answers the
 * engine's questions for the player on turn. history holds every card since the deal's start, and
 * whose turn it is, the trick in progress and card holders are all derived from it, the leader,
 * the trump and the dealt hands. Each play or take-back calls the engine's playCard or undoCard
 * and pushes or pops history in step, which keeps remaining and history consistent. Text commands
 * are read token by token into those same play and undo calls. reset must run after hands, leader
 * and trump are set and before any other call.
 */
#include "kestrin/interactive_solver.h"

#include <istream>
#include <sstream>
#include <string>

#include "kestrin/deal_writers.h"
#include "kestrin/play_commands.h"

namespace kestrin {

namespace {

// "ua" takes back at most a whole deal.
constexpr int wholeDeal = packSize;

}  // namespace

InteractiveDDSolver::InteractiveDDSolver() = default;

InteractiveDDSolver::~InteractiveDDSolver() = default;

void InteractiveDDSolver::reset() {
    history.clear();
    // history is cleared first so that whoseTurn falls back to leader; the union of both sides'
    // cards is every dealt card, so the position becomes the whole deal.
    setPosition(hands.sideCards[North] | hands.sideCards[East]);
}

// Reads the dealt hands rather than remaining, so it also answers for cards that have already been
// played; the side is chosen first, then the seat within that side.
int InteractiveDDSolver::holderOf(int suit, std::uint16_t rank) const {
    const CardSet card = suitSet(suit, rank);
    if (hands.sideCards[North] & card) return (hands.hands[North] & card) ? North : South;
    return (hands.hands[East] & card) ? East : West;
}

// The card's holder comes from the dealt hands, so this still works after the card has left
// remaining.
int InteractiveDDSolver::lastPlayer() const {
    const Card last = history.back();
    return holderOf(last.suit, last.rank);
}

int InteractiveDDSolver::whoseTurn() const {
    const std::size_t n = history.size();
    if (n == 0) return leader;
    // At a trick boundary after at least one trick, the winner of the last complete trick leads;
    // for example, after four cards, the holder of the winning card leads the fifth.
    if (n % 4 == 0) {
        Trick last{};
        last.lastOfHistory(history, trump);
        return holderOf(last.winningSuit, last.best);
    }
    // Within a trick, the turn is the seat nextPlayer gives after the holder of the previous card.
    return nextPlayer(lastPlayer());
}

Trick InteractiveDDSolver::trickInProgress() const {
    Trick trick{};
    trick.fromHistory(history, trump);
    return trick;
}

bool InteractiveDDSolver::canTake(std::int8_t n) {
    // Answered without a search when the count alone decides, which also
    // keeps the engine away from a position with no cards.
    if (n <= 0) return true;
    // More tricks than are left can never be taken: with 3 tricks left, asking for 4 returns false
    // without a search.
    if (n > tricksLeft()) return false;
    const Trick trick = trickInProgress();
    // The partial trick is passed along so the engine counts it as a whole trick for the side on
    // play.
    return DDSolver::canTake(n, whoseTurn(), &trick);
}

std::int8_t InteractiveDDSolver::tricks() {
    // Guess -1 makes maxTricks start from half the tricks left, rounded up.
    if (cardsLeft <= 0) return 0;
    const Trick trick = trickInProgress();
    return maxTricks(whoseTurn(), &trick, -1);
}

std::uint8_t* InteractiveDDSolver::tricksTaken(std::uint8_t out[playerCount]) const {
    // Cards are credited to seats through the dealt hands, because played cards are gone from
    // remaining.
    return tricksWonBySeat(history, out, trump, hands.hands);
}

std::uint16_t InteractiveDDSolver::playableCards(int suit) const {
    const CardSet held = remaining & hands.hands[whoseTurn()];
    if (history.size() % 4 != 0) {
        // size & ~3 is the index of the current trick's first card; with 6 cards played it is 4,
        // the card that led. A player holding the suit led may play nothing else, so any other
        // suit gives 0.
        const int led = history[history.size() & ~std::size_t{3}].suit;
        if (suit != led && suitOf(held, led)) return 0;
    }
    return suitOf(held, suit);
}

void InteractiveDDSolver::buildLegalMoves(RootMoveList& list, const Trick& trick) const {
    const int player = whoseTurn();
    CardSet playable = remaining & hands.hands[player];
    // Every remaining card of the other three players separates groups; cards already played do
    // not.
    CardSet others = remaining & ~hands.hands[player];
    const bool inTrick = history.size() % 4 != 0;
    // A card already played to the trick still separates the cards that beat
    // it from those that do not.
    if (inTrick) others |= suitSet(trick.winningSuit, trick.best);
    // A player who can follow may only play the suit led, so only those groups are built.
    if (inTrick && suitOf(playable, trick.suitLed)) {
        std::uint16_t cards = suitOf(playable, trick.suitLed);
        appendSuitMoves(trick.suitLed, &list.end, &cards, suitOf(others, trick.suitLed));
        return;
    }
    // The trump value chooses the instantiation; any value other than the four suits builds as no
    // trump.
    switch (trump) {
    case Clubs: buildSuitMoves<Clubs>(list, playable, others); break;
    case Diamonds: buildSuitMoves<Diamonds>(list, playable, others); break;
    case Hearts: buildSuitMoves<Hearts>(list, playable, others); break;
    case Spades: buildSuitMoves<Spades>(list, playable, others); break;
    default: buildSuitMoves<NoTrump>(list, playable, others); break;
    }
}

Move* InteractiveDDSolver::valueMoves(Move* first, Move* last) {
    const Trick trick = trickInProgress();
    return tricksForMoves(whoseTurn(), &trick, first, last);
}

Move InteractiveDDSolver::bestMove() {
    const Trick trick = trickInProgress();
    RootMoveList list;
    buildLegalMoves(list, trick);
    if (list.empty()) return Move{};
    // tricksForMoves writes each move's value and returns a pointer to the first move with the
    // highest value.
    return *tricksForMoves(whoseTurn(), &trick, list.begin(), list.end);
}

Move InteractiveDDSolver::equivalentGroup(std::uint8_t suit, std::uint16_t card) const {
    const int holder = holderOf(suit, card);
    const std::uint16_t held = suitOf(hands.hands[holder], suit);
    const std::uint16_t left = suitOf(remaining, suit);
    // Only another player's remaining card splits a group; the holder's own cards and played ranks
    // do not.
    std::uint16_t others = left & ~held;
    if (history.size() % 4 != 0) {
        const Trick trick = trickInProgress();
        // A trick card in this suit separates the ranks that beat it from those that do not.
        if (trick.winningSuit == suit) others |= trick.best;
    }
    std::uint16_t low = card;
    while (low > rankDeuce && !(others & (low >> 1))) low >>= 1;
    std::uint16_t high = card;
    while (high < rankAce && !(others & (high << 1))) high <<= 1;
    // Every rank from low up to high.
    const std::uint16_t range = static_cast<std::uint16_t>(((high << 1) - 1) & ~(low - 1));
    // For example, low 0x4 and high 0x20 give (0x40-1) & ~0x3 = 0x3c, bits 2 to 5; keeping the
    // holder's remaining cards gives the group.
    const std::uint16_t group = static_cast<std::uint16_t>(range & held & left);
    return Move{lowestRank(group), group, suit, 0};
}

Card* InteractiveDDSolver::currentTrick(Card out[playerCount]) const {
    // The loop starts at the trick's first card, so at a trick boundary it writes nothing.
    for (std::size_t i = history.size() & ~std::size_t{3}; i < history.size(); ++i)
        out[holderOf(history[i].suit, history[i].rank)] = history[i];
    return out;
}

void InteractiveDDSolver::writeCurrentTrick(std::ostream& out) const {
    Card trickCards[playerCount] = {};
    currentTrick(trickCards);
    // Null move pointers print the diagram without move values.
    printDiagramWithValues(out, hands.hands, remaining, nullptr, nullptr, trickCards);
}

void InteractiveDDSolver::writeAnalysis(std::ostream& out) {
    const Trick trick = trickInProgress();
    RootMoveList list;
    buildLegalMoves(list, trick);
    // The returned best move is not needed here; the values written into the list are what gets
    // printed.
    tricksForMoves(whoseTurn(), &trick, list.begin(), list.end);
    Card trickCards[playerCount] = {};
    currentTrick(trickCards);
    printDiagramWithValues(out, hands.hands, remaining, list.begin(), list.end, trickCards);
}

bool InteractiveDDSolver::tricksTable(std::uint32_t out[strainCount]) const {
    // When someone is still to play, a trick holds at most three cards, so three slots are enough.
    Card trickCards[3] = {};
    currentTrickCards(history, trickCards);
    return DDSolver::tricksTable(out, whoseTurn(), trickCards);
}

void InteractiveDDSolver::playUnchecked(std::uint8_t suit, std::uint16_t rank) {
    // The engine is updated before history, so the holder is looked up in the dealt hands;
    // legality is not checked here.
    playCard(holderOf(suit, rank), suit, rank);
    history.push_back(makeCard(suit, rank));
}

bool InteractiveDDSolver::playIfAllowed(std::uint8_t suit, std::uint16_t rank, bool anyPlayer) {
    const CardSet card = suitSet(suit, rank);
    if (!(remaining & card)) return false;
    // Unless anyPlayer is set, the card must come from the hand on turn.
    if (!anyPlayer && !(hands.hands[whoseTurn()] & card)) return false;
    playUnchecked(suit, rank);
    return true;
}

bool InteractiveDDSolver::play(int suit, std::uint16_t rank, bool anyPlayer) {
    const bool trickStart = history.size() % 4 == 0;
    const CardSet available =
        anyPlayer && trickStart ? remaining : remaining & hands.hands[whoseTurn()];
    if (suit < 0) {
        const int led = trickStart ? -1 : history[history.size() & ~std::size_t{3}].suit;
        // When the player can follow, a missing suit means the suit led.
        if (led >= 0 && suitOf(available, led)) {
            suit = led;
        } else {
            // The only suit in which a card fits.
            const std::uint16_t wanted = rank ? rank : fullSuit;
            for (int s = 0; s < suitCount; ++s) {
                if (!(suitOf(available, s) & wanted)) continue;
                // A second matching suit makes the card ambiguous: "A" with aces in both hearts
                // and spades available returns false.
                if (suit >= 0) return false;
                suit = s;
            }
            if (suit < 0) return false;
        }
    }
    if (rank == 0) {
        // Rank 0 means the lowest available card of the suit; an empty suit makes the play fail.
        rank = lowestRank(suitOf(available, suit));
        if (rank == 0) return false;
    }
    return playIfAllowed(static_cast<std::uint8_t>(suit), rank, anyPlayer);
}

bool InteractiveDDSolver::undoCard() {
    if (history.empty()) return false;
    const Card last = history.back();
    history.pop_back();
    // history is popped before the engine call; the holder comes from the dealt hands either way.
    DDSolver::undoCard(holderOf(last.suit, last.rank), last.suit, last.rank);
    return true;
}

bool InteractiveDDSolver::undoCards(int n) {
    // This stops at the first failure, and the cards already taken back stay taken back.
    for (; n > 0; --n)
        if (!undoCard()) return false;
    return true;
}

bool InteractiveDDSolver::undoTrick() {
    const std::size_t n = history.size();
    if (n == 0) return false;
    // This is the index of the first card of the trick that holds the last card: 8 cards give 4,
    // so four are taken back; 9 cards give 8, so one is taken back.
    const std::size_t first = (n - 1) & ~std::size_t{3};
    return undoCards(static_cast<int>(n - first));
}

void InteractiveDDSolver::readCommands(std::istream& in, bool anyPlayer) {
    std::string token;
    while (in >> token) {
        // Checked first: a C-string view of the token would end there, and a
        // u command ignores what follows its letter.
        refuseZeroByte(token);
        const char* start = token.c_str();
        std::uint16_t rank = 0;
        int suit = -1;
        // readCardOrX returns the end of the card text, or null when the token is not a card.
        if (const char* end = readCardOrX(start, rank, suit)) {
            if (*end)
                throw unexpected_character(start, static_cast<int>(end - start) + 1);
            if (!play(suit, rank, anyPlayer)) throw cant_play_card(start, -1);
            continue;
        }
        if (token[0] == 'u' || token[0] == 'U') {
            const char second = token.size() > 1 ? token[1] : '\0';
            const bool trick = second == 't' || second == 'T';
            const bool all = second == 'a' || second == 'A';
            if ((trick || all) && token.size() > 2) throw unexpected_character(start, 3);
            if (second == '\0')
                undoCard();
            else if (trick)
                undoTrick();
            else if (all)
                undoCards(wholeDeal);
            // A u with any other letter after it is ignored.
            continue;
        }
        // Cards played by earlier tokens stay played when this throws.
        throw parser_error_msg(start, -1, "unrecognized command");
    }
}

void InteractiveDDSolver::executeCommands(const char* text, bool anyPlayer) {
    // A null pointer becomes empty text, so nothing is executed.
    executeCommands(std::string_view(text ? text : ""), anyPlayer);
}

void InteractiveDDSolver::executeCommands(std::string_view text, bool anyPlayer) {
    // The view is copied into a string, because istringstream reads from a std::string.
    std::istringstream in{std::string(text)};
    readCommands(in, anyPlayer);
}

}  // namespace kestrin

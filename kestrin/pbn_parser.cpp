/*
 * Splits Portable Bridge Notation text into tags, section data, comments, escape lines and game
 * ends, handing each to the Handler as soon as it is complete. The parser keeps a fixed stack of
 * frames, each holding a state function plus optional actions run on pop and at finish; parse
 * calls the top state until its piece is used up, so a piece may end anywhere and the stack
 * carries the position into the next call. Collected text builds up in token and an action sends
 * it on and clears it. Call parse for each piece, then finish once; an error resets the stack
 * before it throws.
 */
#include "kestrin/pbn_parser.h"

#include <istream>

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';

bool isLineEnd(char c) { return c == carriageReturn || c == lineFeed; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

PBNParser::error_unexpected_end::error_unexpected_end()
    : error("Unexpected end of data (PBN content).") {}

PBNParser::error_unexpected_char::error_unexpected_char(const std::string& expected, char received)
    : error("Unexpected character. Expected " + expected + " but receive " +
            std::string(1, received) + ".") {}

// frames is value-initialised here, then reset fills the two bottom frames and sets top.
PBNParser::PBNParser(Handler* handler) : handler(handler), frames(), top(nullptr), line(1) {
    reset();
}

void PBNParser::reset() {
    // The base frame reads between games and is never popped; frame 1 checks the first line for
    // "%".
    frames[0] = {&PBNParser::stateSeparator, nullptr, nullptr};
    frames[1] = {&PBNParser::stateLineStart, nullptr, nullptr};
    top = &frames[1];
    line = 1;
    token.clear();
}

void PBNParser::parse(const char* begin, const char* end) {
    const char* cursor = begin;
    while (cursor != end) (this->*(top->state))(cursor, end);
}

void PBNParser::finish() {
    // Runs onEnd, not onPop, of every frame above the base, top first: an open section data run is
    // emitted before the game end beneath it, while an open tag or brace comment throws instead.
    while (top != &frames[0]) {
        if (top->onEnd) (this->*(top->onEnd))();
        --top;
    }
    handler->dataEnd(*this);
}

const std::string& PBNParser::previousValue(const std::string& tag) const {
    // A static empty string, so the returned reference stays valid when the tag has no stored
    // value.
    static const std::string none;
    auto found = previousValues.find(tag);
    return found == previousValues.end() ? none : found->second;
}

bool PBNParser::isTagNameChar(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// --- stack -----------------------------------------------------------------

void PBNParser::push(State state, Action onPop, Action onEnd) {
    // The grammar never nests deeper than the array; a breach would overwrite
    // the parser itself, so it is checked even in release builds.
    if (top == &frames[frameCount - 1]) throw std::logic_error("PBN reader state stack overflow");
    // frames[frameCount - 1] is the last slot, so the check above stops top before it would pass
    // the array.
    ++top;
    *top = {state, onPop, onEnd};
}

void PBNParser::pop() {
    // The action runs while the frame is still on top, before top moves down.
    Action onPop = top->onPop;
    if (onPop) (this->*onPop)();
    --top;
}

// Drops the frame's actions, so callers that still want them run runOwnOnPop first.
void PBNParser::replace(State state) { *top = {state, nullptr, nullptr}; }

void PBNParser::runOwnOnPop() {
    if (top->onPop) (this->*(top->onPop))();
}

void PBNParser::become(State state, Action onPop, Action onEnd) { *top = {state, onPop, onEnd}; }

void PBNParser::pushComment() {
    push(&PBNParser::stateRestOfLine, &PBNParser::emitComment, &PBNParser::emitComment);
}

void PBNParser::pushBraceComment() {
    push(&PBNParser::stateBraceComment, &PBNParser::emitComment, &PBNParser::throwUnexpectedEnd);
}

// A ";" or "{" at the cursor opens a comment wherever separators, content
// and section data are read; after a brace comment a separator is expected.
bool PBNParser::openComment(const char*& cursor) {
    if (*cursor == ';') {
        pushComment();
    } else if (*cursor == '{') {
        // The separator frame goes under the comment so that it runs after the closing brace.
        push(&PBNParser::expectSeparator, nullptr, nullptr);
        pushBraceComment();
    } else {
        return false;
    }
    ++cursor;
    return true;
}

// --- states ----------------------------------------------------------------

template <typename IsStop>
bool PBNParser::collect(const char*& cursor, const char* end, IsStop isStop) {
    const char* start = cursor;
    while (cursor != end && !isStop(*cursor)) ++cursor;
    token.append(start, cursor);
    // False means the piece ran out before a stop character; the state returns and the next parse
    // call appends to the same token.
    return cursor != end;
}

void PBNParser::collectLineEnd(const char*& cursor) {
    const char c = *cursor++;
    token += c;
    ++line;
    // The LF of a CR LF pair belongs to the same line end, even when it
    // arrives in the next piece.
    if (c == carriageReturn) push(&PBNParser::stateTextLineFeed, nullptr, nullptr);
}

void PBNParser::stateSeparator(const char*& cursor, const char*) {
    const char c = *cursor;
    if (openComment(cursor)) return;
    if (isLineEnd(c)) {
        // The line end frame consumes the character and turns into stateLineStart, which gives
        // back to this base frame.
        push(&PBNParser::stateLineEnd, nullptr, nullptr);
    } else if (isBlank(c)) {
        push(&PBNParser::stateLeadingBlanks, nullptr, nullptr);
        ++cursor;
    } else {
        // The character is not consumed: the new game frame reads it on the next turn.
        push(&PBNParser::stateContent, &PBNParser::emitGameEnd, &PBNParser::emitGameEnd);
    }
}

void PBNParser::stateContent(const char*& cursor, const char*) {
    const char c = *cursor;
    if (openComment(cursor)) return;
    if (isLineEnd(c)) {
        // An empty line ends the game.
        runOwnOnPop();
        // The frame reaches a line end only at an empty line, since section data and tags handle
        // their own line ends; the game frame turns into the line end frame, which ends the game.
        replace(&PBNParser::stateLineEnd);
    } else if (c == '[') {
        // Seven frames for one tag, pushed in reverse so the name is read first: name, blanks,
        // opening quote, value, blanks, closing bracket, then the separator. Together with the
        // base and the game frame this makes nine.
        push(&PBNParser::expectSeparator, nullptr, nullptr);
        push(&PBNParser::expectCloseBracket, &PBNParser::tagComplete, &PBNParser::throwUnexpectedEnd);
        push(&PBNParser::stateBlanks, nullptr, nullptr);
        push(&PBNParser::stateTagValue, nullptr, nullptr);
        push(&PBNParser::expectQuote, nullptr, nullptr);
        push(&PBNParser::stateBlanks, nullptr, nullptr);
        push(&PBNParser::stateTagName, &PBNParser::storeTagName, nullptr);
        ++cursor;
    } else if (isBlank(c)) {
        push(&PBNParser::stateLeadingBlanks, nullptr, nullptr);
        ++cursor;
    } else {
        push(&PBNParser::stateSectionData, &PBNParser::emitSectionData, &PBNParser::emitSectionData);
    }
}

void PBNParser::stateSectionData(const char*& cursor, const char* end) {
    // Stops at ";", "{", "[" and line ends, so a run such as AKQ before a comment is sent alone.
    if (!collect(cursor, end, [](char c) { return c == ';' || c == '{' || c == '[' || isLineEnd(c); }))
        return;
    const char c = *cursor;
    if (isLineEnd(c)) {
        // The run is emitted before the line end frame replaces this one and clears its actions.
        runOwnOnPop();
        replace(&PBNParser::stateLineEnd);
        return;
    }
    pop();
    // When the stop is "[", openComment returns false and leaves the cursor there.
    openComment(cursor);
    // "[" is left for stateContent.
}

void PBNParser::stateLineEnd(const char*& cursor, const char*) {
    const char c = *cursor++;
    runOwnOnPop();
    replace(&PBNParser::stateLineStart);
    ++line;
    // After a CR a frame waits for an LF, which may come in the next piece; if none comes it pops
    // without consuming.
    if (c == carriageReturn) push(&PBNParser::stateLineFeed, nullptr, nullptr);
}

void PBNParser::stateLineFeed(const char*& cursor, const char*) {
    if (*cursor == lineFeed) ++cursor;
    pop();
}

void PBNParser::stateTextLineFeed(const char*& cursor, const char*) {
    if (*cursor == lineFeed) {
        token += lineFeed;
        ++cursor;
    }
    pop();
}

void PBNParser::stateLineStart(const char*& cursor, const char*) {
    if (*cursor == '%') {
        // The escape line frame takes the place of the line start frame and keeps its actions, so
        // it is emitted on the line end or at finish.
        become(&PBNParser::stateRestOfLine, &PBNParser::emitEscapeLine, &PBNParser::emitEscapeLine);
        ++cursor;
    } else {
        // Any other character is left for the frame below.
        pop();
    }
}

void PBNParser::stateRestOfLine(const char*& cursor, const char* end) {
    if (!collect(cursor, end, isLineEnd)) return;
    runOwnOnPop();
    replace(&PBNParser::stateLineEnd);
}

// Blanks at the start of a line. A line end after them ends only that line,
// never the game, and is counted like any other.
void PBNParser::stateLeadingBlanks(const char*& cursor, const char* end) {
    while (cursor != end && isBlank(*cursor)) ++cursor;
    if (cursor == end) return;
    // A blank-only line becomes a line end of its own frame, so the game frame below never sees
    // it.
    if (isLineEnd(*cursor))
        replace(&PBNParser::stateLineEnd);
    else
        pop();
}

// Blanks and line ends inside a tag.
void PBNParser::stateBlanks(const char*& cursor, const char* end) {
    while (cursor != end) {
        const char c = *cursor;
        if (isBlank(c)) {
            ++cursor;
        } else if (c == lineFeed) {
            ++cursor;
            ++line;
        } else if (c == carriageReturn) {
            ++cursor;
            ++line;
            push(&PBNParser::stateLineFeed, nullptr, nullptr);
            return;
        } else {
            // A non-blank character is left for the next tag frame, which may reject it.
            pop();
            return;
        }
    }
}

void PBNParser::stateBraceComment(const char*& cursor, const char* end) {
    while (collect(cursor, end, [](char c) { return c == '}' || isLineEnd(c); })) {
        const char c = *cursor;
        if (c == '}') {
            ++cursor;
            pop();
            return;
        }
        collectLineEnd(cursor);
        // After a CR the pushed LF frame must run before the comment text is read again.
        if (c == carriageReturn) return;
    }
}

void PBNParser::expectSeparator(const char*& cursor, const char* end) {
    while (cursor != end && isBlank(*cursor)) ++cursor;
    if (cursor == end) return;
    const char c = *cursor;
    if (isLineEnd(c)) {
        runOwnOnPop();
        replace(&PBNParser::stateLineEnd);
    } else if (c == ';') {
        runOwnOnPop();
        // The separator frame turns into a line comment; emitComment sends it at the line end or
        // at finish.
        become(&PBNParser::stateRestOfLine, &PBNParser::emitComment, &PBNParser::emitComment);
        ++cursor;
    } else if (c == '{') {
        runOwnOnPop();
        // Stays as the separator frame under the brace comment, since the closing brace also needs
        // a separator after it.
        become(&PBNParser::expectSeparator, nullptr, nullptr);
        pushBraceComment();
        ++cursor;
    } else {
        throwUnexpectedChar("space, tabulator or line end", c);
    }
}

void PBNParser::stateTagName(const char*& cursor, const char* end) {
    // An empty name passes when the first character is already not a name character.
    if (collect(cursor, end, [](char c) { return !isTagNameChar(c); })) pop();
}

void PBNParser::expectQuote(const char*& cursor, const char*) {
    const char c = *cursor;
    if (c != '"') throwUnexpectedChar("\"", c);
    ++cursor;
    pop();
}

void PBNParser::stateTagValue(const char*& cursor, const char* end) {
    while (collect(cursor, end, [](char c) { return c == '"' || c == '\\' || isLineEnd(c); })) {
        const char c = *cursor;
        if (c == '"') {
            ++cursor;
            pop();
            return;
        }
        // The backslash is dropped; the escaped character is kept by stateEscapedChar.
        if (c == '\\') {
            ++cursor;
            push(&PBNParser::stateEscapedChar, nullptr, nullptr);
            return;
        }
        collectLineEnd(cursor);
        // Line ends inside a value are kept and counted; after a CR the LF frame runs first.
        if (c == carriageReturn) return;
    }
}

void PBNParser::stateEscapedChar(const char*& cursor, const char*) {
    const char c = *cursor;
    if (isLineEnd(c)) {
        // Kept literally, but still a line end for the count.
        pop();
        collectLineEnd(cursor);
        return;
    }
    token += c;
    ++cursor;
    pop();
}

void PBNParser::expectCloseBracket(const char*& cursor, const char*) {
    const char c = *cursor;
    // Its onPop, tagComplete, sends the tag when this frame pops.
    if (c != ']') throwUnexpectedChar("]", c);
    ++cursor;
    pop();
}

// --- actions ---------------------------------------------------------------

void PBNParser::emitGameEnd() { handler->gameEnd(*this); }

void PBNParser::emitEscapeLine() {
    handler->escapeLine(*this, token);
    token.clear();
}

void PBNParser::emitComment() {
    handler->comment(*this, token);
    token.clear();
}

void PBNParser::emitSectionData() {
    handler->sectionData(*this, token);
    token.clear();
}

void PBNParser::storeTagName() {
    tagName = token;
    token.clear();
}

void PBNParser::tagComplete() {
    // "#" repeats the tag's value of the previous game; "##" before a value
    // sets that value without the marks.
    if (token == "#") {
        // Example: [Dealer "#"] reports the stored Dealer value, or "" if there is none, with raw
        // value "#", and the stored value stays as it is.
        handler->tag(*this, tagName, previousValue(tagName), token);
    } else if (token.compare(0, 2, "##") == 0) {
        std::string& value = previousValues[tagName];
        // Example: "##N" stores and reports "N"; the raw value stays "##N".
        value.assign(token, 2, std::string::npos);
        handler->tag(*this, tagName, value, token);
    } else {
        previousValues[tagName] = token;
        handler->tag(*this, tagName, token, token);
    }
    token.clear();
    tagName.clear();
}

void PBNParser::throwUnexpectedEnd() {
    // Resets the stack so the same parser can read a new file after the exception; previous values
    // stay.
    reset();
    throw error_unexpected_end();
}

void PBNParser::throwUnexpectedChar(const char* expected, char received) {
    reset();
    throw error_unexpected_char(expected, received);
}

// --- text functions --------------------------------------------------------

void readWholeStream(std::string& out, std::istream& in) {
    constexpr std::streamsize blockSize = 8192;  // one read per block
    char block[blockSize];
    for (;;) {
        in.read(block, blockSize);
        out.append(block, static_cast<std::size_t>(in.gcount()));
        // The end of the stream sets failbit, so the loop ends after the partial last block, whose
        // gcount bytes were already appended.
        if (in.fail() || in.bad()) return;
    }
}

std::string escapeCharacters(const std::string& text, const std::string& special, char escape) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // Example: text a"b with special "\"\\" and escape '\\' gives a\"b; the reserve covers
        // only the case without escapes.
        if (special.find(c) != std::string::npos) result += escape;
        result += c;
    }
    return result;
}

#pragma once
// Reader of Portable Bridge Notation files: a push-down automaton over
// characters that reports tags, section data, comments, escape lines and game
// ends to a handler. It does not interpret what it reads.
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>

class PBNParser {
public:
    // Receiver of what the reader finds. Texts are the parser's own strings,
    // cleared right after the call: copy what you keep.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void tag(PBNParser& parser, const std::string& name,
                         const std::string& value, const std::string& rawValue) = 0;
        // One run of section data: a line, or the part before a comment or tag.
        virtual void sectionData(PBNParser& parser, const std::string& text) = 0;
        // A line starting with "%"; text is the rest of the line.
        virtual void escapeLine(PBNParser& parser, const std::string& text) = 0;
        // ";" comment up to the line end, or brace comment between the braces.
        virtual void comment(PBNParser& parser, const std::string& text) = 0;
        virtual void gameEnd(PBNParser& parser) = 0;
        virtual void dataEnd(PBNParser& parser) = 0;
    };

    class error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class error_unexpected_end : public error {
    public:
        error_unexpected_end();
    };
    class error_unexpected_char : public error {
    public:
        error_unexpected_char(const std::string& expected, char received);
    };

    explicit PBNParser(Handler* handler);

    // Back to the start of a file; previous tag values and the last tag name stay.
    void reset();
    // Feeds [begin, end); a piece may end anywhere, the next call continues.
    void parse(const char* begin, const char* end);
    // Closes the data: delivers what is open, ends the open game, then dataEnd.
    void finish();

    const std::string& previousValue(const std::string& tag) const;
    static bool isTagNameChar(int c);

private:
    using State = void (PBNParser::*)(const char*& cursor, const char* end);
    using Action = void (PBNParser::*)();

    struct StateFrame {
        State state;
        Action onPop;
        Action onEnd;
    };

    // The deepest nesting is nine frames: the base, a game and the seven
    // frames of a tag (the frame that waits for the LF of a CR LF only takes
    // a place the tag has already freed); the tenth is spare.
    static constexpr int frameCount = 10;

    void push(State state, Action onPop, Action onEnd);
    void pop();
    void replace(State state);
    void runOwnOnPop();
    void become(State state, Action onPop, Action onEnd);
    void pushComment();
    void pushBraceComment();
    bool openComment(const char*& cursor);

    void stateSeparator(const char*& cursor, const char* end);
    void stateContent(const char*& cursor, const char* end);
    void stateSectionData(const char*& cursor, const char* end);
    void stateLineEnd(const char*& cursor, const char* end);
    void stateLineFeed(const char*& cursor, const char* end);
    void stateTextLineFeed(const char*& cursor, const char* end);
    void stateLineStart(const char*& cursor, const char* end);
    void stateRestOfLine(const char*& cursor, const char* end);
    void stateLeadingBlanks(const char*& cursor, const char* end);
    void stateBlanks(const char*& cursor, const char* end);
    void stateBraceComment(const char*& cursor, const char* end);
    void expectSeparator(const char*& cursor, const char* end);
    void stateTagName(const char*& cursor, const char* end);
    void expectQuote(const char*& cursor, const char* end);
    void stateTagValue(const char*& cursor, const char* end);
    void stateEscapedChar(const char*& cursor, const char* end);
    void expectCloseBracket(const char*& cursor, const char* end);

    // Appends to token up to the next stop character or end; returns true when
    // it stopped at a stop character (left unconsumed).
    template <typename IsStop>
    bool collect(const char*& cursor, const char* end, IsStop isStop);
    // Keeps a line end inside collected text and counts it.
    void collectLineEnd(const char*& cursor);

    void emitGameEnd();
    void emitEscapeLine();
    void emitComment();
    void emitSectionData();
    void storeTagName();
    void tagComplete();
    void throwUnexpectedEnd();
    [[noreturn]] void throwUnexpectedChar(const char* expected, char received);

    std::map<std::string, std::string> previousValues;
    std::string token;
    std::string tagName;
    Handler* handler;
    StateFrame frames[frameCount];
    StateFrame* top;

public:
    // Number of the line being read, 1 at the start; CR, LF and CR LF each
    // end one line. Handlers may read it.
    int line;
};

// Appends everything the stream still holds to out.
void readWholeStream(std::string& out, std::istream& in);

// Copy of text with escape put before every character found in special.
std::string escapeCharacters(const std::string& text, const std::string& special, char escape);

/*
 * Checks PBNParser, which is fed arbitrary byte ranges through parse(), closed with finish(), and
 * reports tags, section data, escape lines, comments, game ends and the data end to its Handler.
 * Recorder logs every callback as one line, with the line number the parser reports at that
 * moment. The same input fed whole, one byte at a time and in random pieces must give the same
 * log, so no outcome may depend on where a piece ends. Errors are checked by message and by the
 * offset of the byte that raises them. Reset, finish, readWholeStream and escapeCharacters are
 * also covered.
 */
#include "kestrin/pbn_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_scale.h"

namespace {

using Log = std::vector<std::string>;

// Readable form of a text with its line ends and control bytes spelt out.
std::string show(const std::string& text) {
    // Line ends and tabs get their backslash names. Any other byte below 0x20 or from 0x7f up
    // becomes \x with two hex digits, so byte 0xff becomes \xff. The bytes are read as unsigned so
    // that those above 0x7f compare correctly.
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// " @" and the parser's current line, e.g. " @3". It is read inside the callback, so it is the
// line at which the parser made the call.
std::string at(const PBNParser& parser) { return " @" + std::to_string(parser.line); }

// Writes every call as one line of text, with the line number the parser
// reports at that moment.
class Recorder : public PBNParser::Handler {
public:
    Log log;

    void tag(PBNParser& parser, const std::string& name, const std::string& value,
             const std::string& rawValue) override {
        // The value and the raw value differ only where "#" marks are resolved: "##5" gives the
        // value 5 with the raw value "##5". Backslash escapes are already undone in both.
        log.push_back("tag " + show(name) + "=" + show(value) + " raw " + show(rawValue) + at(parser));
    }
    void sectionData(PBNParser& parser, const std::string& text) override {
        log.push_back("data " + show(text) + at(parser));
    }
    void escapeLine(PBNParser& parser, const std::string& text) override {
        log.push_back("escape " + show(text) + at(parser));
    }
    void comment(PBNParser& parser, const std::string& text) override {
        log.push_back("comment " + show(text) + at(parser));
    }
    void gameEnd(PBNParser& parser) override { log.push_back("gameEnd" + at(parser)); }
    void dataEnd(PBNParser& parser) override { log.push_back("dataEnd" + at(parser)); }
};

std::string errorEntry(const std::string& message) { return "error " + message; }

// Feeds text cut at the given offsets (ascending), then finishes. The first
// error ends the reading and is logged; any other exception escapes.
Log readInPieces(const std::string& text, const std::vector<std::size_t>& cuts) {
    // Only PBNParser::error is caught, so any other exception escapes and fails the calling test;
    // after an error nothing more is fed.
    Recorder recorder;
    PBNParser parser(&recorder);
    try {
        std::size_t from = 0;
        for (std::size_t to : cuts) {
            parser.parse(text.data() + from, text.data() + to);
            from = to;
        }
        // The last piece runs from the last cut to the end, and with no cuts the whole text goes
        // in one call. finish then ends the data, which may emit the last gameEnd and dataEnd or
        // throw.
        parser.parse(text.data() + from, text.data() + text.size());
        parser.finish();
    } catch (const PBNParser::error& e) {
        recorder.log.push_back(errorEntry(e.what()));
    }
    return recorder.log;
}

Log readWhole(const std::string& text) { return readInPieces(text, {}); }

std::vector<std::size_t> everyCharacter(const std::string& text) {
    std::vector<std::size_t> cuts;
    // Cuts at 1 to size-1 give one-byte pieces; a text under two bytes gets no cuts.
    for (std::size_t i = 1; i < text.size(); ++i) cuts.push_back(i);
    return cuts;
}

Log readByCharacter(const std::string& text) { return readInPieces(text, everyCharacter(text)); }

// Offset of the character whose feeding throws, the size of the text when
// finish throws, -1 when nothing does.
long failingOffset(const std::string& text) {
    Recorder recorder;
    PBNParser parser(&recorder);
    // Feeding one byte per call pins the error to the byte that raises it, rather than to some
    // later call.
    for (std::size_t i = 0; i < text.size(); ++i) {
        try {
            parser.parse(text.data() + i, text.data() + i + 1);
        } catch (const PBNParser::error&) {
            return static_cast<long>(i);
        }
    }
    try {
        parser.finish();
    } catch (const PBNParser::error&) {
        return static_cast<long>(text.size());
    }
    return -1;
}

// CR, LF and CR LF each end one line.
int lineEndCount(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR always counts, while an LF counts only when it does not follow a CR: "a\r\nb\n" has
        // 2 line ends, and so does "\n\r".
        if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++count;
    }
    return count;
}

struct LogCase {
    const char* name;
    std::string input;
    Log expected;
};

// The three fixed message starts. An unexpected-character message then names the byte received and
// ends with a dot.
const std::string quoteError = "Unexpected character. Expected \" but receive ";
const std::string separatorError =
    "Unexpected character. Expected space, tabulator or line end but receive ";
const std::string endError = "Unexpected end of data (PBN content).";

const std::vector<LogCase> logCases = {
    {"empty input", "", {"dataEnd @1"}},
    {"empty value", "[Event \"\"]", {"tag Event= raw  @1", "gameEnd @1", "dataEnd @1"}},
    {"hash without earlier value", "[Board \"#\"]", {"tag Board= raw # @1", "gameEnd @1", "dataEnd @1"}},
    {"double hash sets the value the next hash repeats",
     "[Board \"##5\"]\n\n[Board \"#\"]\n",
     {"tag Board=5 raw ##5 @1", "gameEnd @2", "tag Board=5 raw # @3", "gameEnd @4", "dataEnd @4"}},
    {"double hash alone", "[Board \"##\"]\n[Board \"#\"]",
     {"tag Board= raw ## @1", "tag Board= raw # @2", "gameEnd @2", "dataEnd @2"}},
    {"hash keeps the value of an earlier game",
     "[Site \"Warsaw\"]\n\n[Site \"#\"]\n\n[Site \"#\"]\n",
     {"tag Site=Warsaw raw Warsaw @1", "gameEnd @2", "tag Site=Warsaw raw # @3", "gameEnd @4",
      "tag Site=Warsaw raw # @5", "gameEnd @6", "dataEnd @6"}},
    {"backslash keeps the quote and the value goes on", "[Event \"a\\\"b\\\\c\"]",
     {"tag Event=a\"b\\c raw a\"b\\c @1", "gameEnd @1", "dataEnd @1"}},
    {"empty tag name", "[ \"v\"]", {"tag =v raw v @1", "gameEnd @1", "dataEnd @1"}},
    {"name and value across lines", "[Event\r\n  \"x\"\n ]\r[Site \"y\"]",
     {"tag Event=x raw x @3", "tag Site=y raw y @4", "gameEnd @4", "dataEnd @4"}},
    {"blank between bracket and name", "[ Event \"x\"]", {errorEntry(quoteError + "E.")}},
    {"two tags on one line", "[A \"1\"][B \"2\"]",
     {"tag A=1 raw 1 @1", errorEntry(separatorError + "[.")}},
    {"text after a brace comment", "{c} x", {"comment c @1", errorEntry(separatorError + "x.")}},
    {"text before the closing bracket", "[A \"1\" x]",
     {errorEntry("Unexpected character. Expected ] but receive x.")}},
    {"escape line only at the line start", "%first\nsection % text\n",
     {"escape first @1", "data section % text @2", "gameEnd @3", "dataEnd @3"}},
    {"escape line after a line of blanks", "  \n%esc", {"escape esc @2", "dataEnd @2"}},
    {"one game end for an empty line", "[E \"x\"]\n\n",
     {"tag E=x raw x @1", "gameEnd @2", "dataEnd @3"}},
    {"comments between games", "; hello\n{multi\nline} ; tail\n",
     {"comment  hello @1", "comment multi\\nline @3", "comment  tail @3", "dataEnd @4"}},
    {"section data cut by comments and tags",
     "[Auction \"N\"]\n1S Pass ;c\n2H {b} \n3C [Note \"1\"]\n",
     {"tag Auction=N raw N @1", "data 1S Pass  @2", "comment c @2", "data 2H  @3", "comment b @3",
      "data 3C  @4", "tag Note=1 raw 1 @4", "gameEnd @5", "dataEnd @5"}},
    {"leading blanks dropped, trailing kept", " \t x y \t\n", {"data x y \\t @1", "gameEnd @2", "dataEnd @2"}},
    // A line of blanks neither ends a game nor swallows the empty line after it.
    {"line of blanks inside a game", "[A \"1\"]\n \t\n[B \"2\"]",
     {"tag A=1 raw 1 @1", "tag B=2 raw 2 @3", "gameEnd @3", "dataEnd @3"}},
    {"line of blanks before the empty line", "[A \"1\"]\n   \n\n[B \"2\"]\n",
     {"tag A=1 raw 1 @1", "gameEnd @3", "tag B=2 raw 2 @4", "gameEnd @5", "dataEnd @5"}},
    {"blanks before the empty line, CR LF", "[A \"1\"]\r\n \r\n\r\n[B \"2\"]",
     {"tag A=1 raw 1 @1", "gameEnd @3", "tag B=2 raw 2 @4", "gameEnd @4", "dataEnd @4"}},
    {"lone CR ends lines", "[A \"1\"]\r\r[B \"2\"]\r",
     {"tag A=1 raw 1 @1", "gameEnd @2", "tag B=2 raw 2 @3", "gameEnd @4", "dataEnd @4"}},
    {"LF CR is two line ends", "[A \"1\"]\n\r[B \"2\"]",
     {"tag A=1 raw 1 @1", "gameEnd @2", "tag B=2 raw 2 @3", "gameEnd @3", "dataEnd @3"}},
    {"line ends inside a brace comment", "{a\rb\r\nc\nd}\n;x",
     {"comment a\\rb\\r\\nc\\nd @4", "comment x @5", "dataEnd @5"}},
    {"line ends inside a tag value", "[Event \"a\r\nb\"]\n[Site \"\\\nq\\\r\nr\"]",
     {"tag Event=a\\r\\nb raw a\\r\\nb @2", "tag Site=\\nq\\r\\nr raw \\nq\\r\\nr @5", "gameEnd @5",
      "dataEnd @5"}},
    {"data ends in section data", "[A \"1\"]\ndata",
     {"tag A=1 raw 1 @1", "data data @2", "gameEnd @2", "dataEnd @2"}},
    {"data ends in a comment", "[A \"1\"]\n;c", {"tag A=1 raw 1 @1", "comment c @2", "gameEnd @2", "dataEnd @2"}},
    {"data ends in an escape line", "%e", {"escape e @1", "dataEnd @1"}},
    {"data ends in a tag value", "[Event \"x", {errorEntry(endError)}},
    {"data ends before the closing bracket", "[Event \"x\" \n", {errorEntry(endError)}},
    {"unterminated brace comment", "[A \"1\"]\n{abc", {"tag A=1 raw 1 @1", errorEntry(endError)}},
    {"other bytes are text", "\xff\x01 z\x80", {"data \\xff\\x01 z\\x80 @1", "gameEnd @1", "dataEnd @1"}},
};

// Feeding byte by byte must give exactly the whole-text log, so all state, the line count
// included, carries across calls.
TEST(PBNParserLog, CasesGiveTheSameCallsWholeAndByCharacter) {
    for (const LogCase& c : logCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readWhole(c.input), c.expected) << "input: " << show(c.input);
        EXPECT_EQ(readByCharacter(c.input), c.expected) << "input: " << show(c.input);
    }
}

struct ErrorCase {
    std::string input;
    std::string message;
    long offset;  // character whose feeding throws; the size when finish throws
};

TEST(PBNParserErrors, TextAndPosition) {
    // Offsets count from 0. In [ Event "x"] the E at offset 2 is refused because a quote was
    // expected after the blank, while "[Event" is six bytes long and fails only in finish, giving
    // 6.
    const std::vector<ErrorCase> cases = {
        {"[ Event \"x\"]", quoteError + "E.", 2},
        {"[Event x\"]", quoteError + "x.", 7},
        {"[A \"1\"][B \"2\"]", separatorError + "[.", 7},
        {"[A \"1\"] \t;c\n[A \"1\"]{c}[", separatorError + "[.", 22},
        {"{c} x", separatorError + "x.", 4},
        {"[A \"1\"\r\n x]", "Unexpected character. Expected ] but receive x.", 9},
        {"[A \"1\"]\n\n{abc", endError, 13},
        {"[Event \"x", endError, 9},
        {"[Event \"x\"", endError, 10},
        {"[Event", endError, 6},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(show(c.input));
        const Log log = readWhole(c.input);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), errorEntry(c.message));
        // This also checks that the error comes at the byte itself, not at a later byte or at
        // finish.
        EXPECT_EQ(failingOffset(c.input), c.offset);
    }
}

TEST(PBNParserErrors, ClassesAndBase) {
    EXPECT_STREQ(PBNParser::error_unexpected_end().what(), "Unexpected end of data (PBN content).");
    // error_unexpected_char takes the expected text and the byte received.
    const PBNParser::error_unexpected_char unexpected("]", 'q');
    EXPECT_STREQ(unexpected.what(), "Unexpected character. Expected ] but receive q.");
    const std::runtime_error& base = unexpected;
    // The classes derive from std::runtime_error through PBNParser::error, so one catch of
    // PBNParser::error takes them all.
    EXPECT_NE(dynamic_cast<const PBNParser::error*>(&base), nullptr);
}

void feed(PBNParser& parser, const std::string& text) { parser.parse(text.data(), text.data() + text.size()); }

TEST(PBNParserReset, ReadsNewDataAfterAnError) {
    Recorder recorder;
    PBNParser parser(&recorder);
    // The error comes at the second '[', because after a tag's ] only blanks, a comment or a line
    // end may follow on that line; nothing after it in that piece reaches the log.
    EXPECT_THROW(feed(parser, "[Board \"##7\"]\n[Site \"x\"] [B"), PBNParser::error_unexpected_char);
    feed(parser, "%again\n[Board \"#\"]\n");
    parser.finish();
    // Tag values survive the error; the line count and the stack start afresh.
    const Log expected = {"tag Board=7 raw ##7 @1", "tag Site=x raw x @2", "escape again @1",
                          "tag Board=7 raw # @2", "gameEnd @3", "dataEnd @3"};
    EXPECT_EQ(recorder.log, expected);
}

TEST(PBNParserReset, ReadsNewDataAfterAnUnexpectedEnd) {
    Recorder recorder;
    PBNParser parser(&recorder);
    feed(parser, "[Event \"E\"]\n{open");
    EXPECT_THROW(parser.finish(), PBNParser::error_unexpected_end);
    feed(parser, "%x\n[Event \"#\"]");
    parser.finish();
    const Log expected = {"tag Event=E raw E @1", "escape x @1", "tag Event=E raw # @2", "gameEnd @2",
                          "dataEnd @2"};
    EXPECT_EQ(recorder.log, expected);
}

TEST(PBNParserReset, DropsAHalfReadTag) {
    Recorder recorder;
    PBNParser parser(&recorder);
    feed(parser, "[A \"1\"]\n[B \"half");
    parser.reset();
    feed(parser, "[C \"2\"]");
    parser.finish();
    const Log expected = {"tag A=1 raw 1 @1", "tag C=2 raw 2 @1", "gameEnd @1", "dataEnd @1"};
    EXPECT_EQ(recorder.log, expected);
    EXPECT_EQ(parser.previousValue("A"), "1");
    EXPECT_EQ(parser.previousValue("B"), "");
}

TEST(PBNParserFinish, MoreDataAfterFinishStartsBetweenGames) {
    Recorder recorder;
    PBNParser parser(&recorder);
    feed(parser, "[A \"##3\"]\n");
    parser.finish();
    feed(parser, "[A \"#\"]\n\n");
    parser.finish();
    const Log expected = {"tag A=3 raw ##3 @1", "gameEnd @2", "dataEnd @2",
                          "tag A=3 raw # @2", "gameEnd @3", "dataEnd @4"};
    EXPECT_EQ(recorder.log, expected);
}

TEST(PBNParserNames, TagNameCharacters) {
    // Every value a char can hold, signed or unsigned, is tried. Only ASCII letters, digits and
    // underscore count, never negative values or bytes above 0x7f.
    for (int c = -128; c < 256; ++c) {
        const bool expected = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        EXPECT_EQ(PBNParser::isTagNameChar(c), expected) << c;
    }
}

// A club file: escape lines, a ";" comment, tags with "#" values, deals,
// an auction with a note, play with a brace comment over two lines.
std::string clubFile(const std::string& eol) {
    const std::vector<std::string> lines = {
        "% PBN 2.1",
        "% EXPORT",
        ";Club session, first half",
        "",
        "[Event \"Club Pairs\"]",
        "[Site \"Warsaw\"]",
        "[Date \"2026.12.15\"]",
        "[Board \"1\"]",
        "[Dealer \"N\"]",
        "[Vulnerable \"None\"]",
        "[Deal \"N:A643.KJT8.92.AK3 2.653.QJT7.T9842 KQ97.Q9.AK54.J75 JT85.A742.863.Q6\"]",
        "[Declarer \"S\"]",
        "[Contract \"4S\"]",
        "[Result \"10\"]",
        "[Auction \"N\"]",
        "1H Pass 1S Pass",
        "2S =1= Pass 4S Pass",
        "Pass Pass",
        "[Note \"1:minimum, four spades\"]",
        "[Play \"W\"]",
        "D8 D2 DJ DA",
        "{West led from",
        "three small.}",
        "*",
        "",
        "[Event \"#\"]",
        "[Site \"#\"]",
        "[Board \"2\"]   ; second board",
        "[Deal \"N:AK.KQT.JT82.AT62 QJ875.9872.97.Q4 T9632.J53.Q3.J83 4.A64.AK654.K975\"]",
        "[Auction \"E\"]",
        "Pass 1D Pass 1NT",
        "Pass 3NT AP",
        "[Contract \"3NT\"]",
        "[Declarer \"N\"]",
        "[Result \"9\"]",
        "",
        "   ",
        "",
        "% escape between games",
        "[Event \"Club \\\"Pairs\\\" final\"]",
        "[Site \"#\"]",
        "[Board \"3\"]",
        "[Deal \"N:J764.QT64.K95.KJ AQ2.KJ82.63.Q864 T93.A7.JT7.AT932 K85.953.AQ842.75\"]",
        "[Result \"\"]",
    };
    std::string text;
    for (const std::string& l : lines) text += l + eol;
    return text;
}

Log clubFileLog(const std::string& eol) {
    // The lambda serves only tags without "#", where the value and the raw value are the same
    // text.
    auto tag = [](const std::string& name, const std::string& value, int line) {
        return "tag " + name + "=" + value + " raw " + value + " @" + std::to_string(line);
    };
    return {
        "escape  PBN 2.1 @1",
        "escape  EXPORT @2",
        "comment Club session, first half @3",
        tag("Event", "Club Pairs", 5),
        tag("Site", "Warsaw", 6),
        tag("Date", "2026.12.15", 7),
        tag("Board", "1", 8),
        tag("Dealer", "N", 9),
        tag("Vulnerable", "None", 10),
        tag("Deal", "N:A643.KJT8.92.AK3 2.653.QJT7.T9842 KQ97.Q9.AK54.J75 JT85.A742.863.Q6", 11),
        tag("Declarer", "S", 12),
        tag("Contract", "4S", 13),
        tag("Result", "10", 14),
        tag("Auction", "N", 15),
        "data 1H Pass 1S Pass @16",
        "data 2S =1= Pass 4S Pass @17",
        "data Pass Pass @18",
        tag("Note", "1:minimum, four spades", 19),
        tag("Play", "W", 20),
        "data D8 D2 DJ DA @21",
        "comment West led from" + show(eol) + "three small. @23",
        "data * @24",
        "gameEnd @25",
        "tag Event=Club Pairs raw # @26",
        "tag Site=Warsaw raw # @27",
        tag("Board", "2", 28),
        "comment  second board @28",
        tag("Deal", "N:AK.KQT.JT82.AT62 QJ875.9872.97.Q4 T9632.J53.Q3.J83 4.A64.AK654.K975", 29),
        tag("Auction", "E", 30),
        "data Pass 1D Pass 1NT @31",
        "data Pass 3NT AP @32",
        tag("Contract", "3NT", 33),
        tag("Declarer", "N", 34),
        tag("Result", "9", 35),
        "gameEnd @36",
        "escape  escape between games @39",
        tag("Event", "Club \"Pairs\" final", 40),
        "tag Site=Warsaw raw # @41",
        tag("Board", "3", 42),
        tag("Deal", "N:J764.QT64.K95.KJ AQ2.KJ82.63.Q864 T93.A7.JT7.AT932 K85.953.AQ842.75", 43),
        tag("Result", "", 44),
        "gameEnd @45",
        "dataEnd @45",
    };
}

TEST(PBNParserFile, ReadsAClubFileCompletely) {
    // All three line-end styles must give the same calls and line numbers; only the comment
    // spanning two lines differs, since it holds the line end.
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE("line end " + show(eol));
        const std::string text = clubFile(eol);
        const Log expected = clubFileLog(eol);
        EXPECT_EQ(readWhole(text), expected);
        EXPECT_EQ(readByCharacter(text), expected);
    }
}

TEST(ReadWholeStream, AppendsEveryByte) {
    std::string big;
    // 3 * 8192 + 17 bytes in which every byte value appears, zero included, since i * 7 % 256 runs
    // through all 256 values. The text already in the target string must stay in front.
    for (int i = 0; i < 3 * 8192 + 17; ++i) big += static_cast<char>(i * 7 % 256);
    const std::vector<std::string> contents = {"", "x", std::string(8192, 'b'), big};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.size());
        std::istringstream in(content);
        std::string out = "kept:";
        readWholeStream(out, in);
        EXPECT_EQ(out, "kept:" + content);
    }
}

TEST(EscapeCharacters, PutsTheEscapeBeforeSpecialCharacters) {
    struct Case {
        std::string text, special;
        char escape;
        std::string expected;
    };
    // Each character listed in special gets the escape byte before it, and the escape itself does
    // so only when it is listed, so "%%" with '%' gives four. The last case shows that a zero byte
    // works both in the text and in special.
    const std::vector<Case> cases = {
        {"", "\"\\", '\\', ""},
        {"plain", "", '\\', "plain"},
        {"a\"b\\c", "\"\\", '\\', "a\\\"b\\\\c"},
        {"%%", "%", '%', "%%%%"},
        {std::string("a\0b", 3), std::string("\0", 1), '^', std::string("a^\0b", 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeCharacters(c.text, c.special, c.escape), c.expected) << show(c.text);
}

// --- randomized --------------------------------------------------------------

std::vector<std::size_t> randomCuts(const std::string& text, std::mt19937_64& random) {
    // Ascending cuts strictly inside the text, each 1 to 1 + size/4 bytes after the previous one;
    // a text under two bytes is fed whole.
    std::vector<std::size_t> cuts;
    if (text.size() < 2) return cuts;
    std::uniform_int_distribution<std::size_t> step(1, 1 + text.size() / 4);
    for (std::size_t at = step(random); at < text.size(); at += step(random)) cuts.push_back(at);
    return cuts;
}

// Mostly the characters the grammar reacts to, now and then any byte.
std::string randomBytes(std::mt19937_64& random) {
    static const std::string alphabet = "[]\"\\{};% \t\r\n#aE_9";
    std::uniform_int_distribution<int> length(0, 200);
    // The pick range runs four past the 17-character alphabet, so four of the 21 equally likely
    // picks give an arbitrary byte.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) + 3);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    for (int n = length(random); n > 0; --n) {
        const int p = pick(random);
        text += p < static_cast<int>(alphabet.size()) ? alphabet[p] : static_cast<char>(byte(random));
    }
    return text;
}

// Feeding after an error must stay safe: the rest of the pieces go to the
// reset parser, whatever they hold.
void readOnAfterErrors(const std::string& text, const std::vector<std::size_t>& cuts) {
    Recorder recorder;
    PBNParser parser(&recorder);
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (std::size_t to : ends) {
        try {
            // A PBNParser::error ends only this piece; the parser has reset itself, and the next
            // piece goes in.
            parser.parse(text.data() + from, text.data() + to);
        } catch (const PBNParser::error&) {
        }
        from = to;
    }
    try {
        parser.finish();
    } catch (const PBNParser::error&) {
    }
}

TEST(PBNParserFuzz, RandomBytesGiveTheSameCallsHoweverCut) {
    std::mt19937_64 random(20261215);
    const int rounds = testing_support::scaled(3000);
    for (int round = 0; round < rounds; ++round) {
        const std::string text = randomBytes(random);
        const std::vector<std::size_t> cuts = randomCuts(text, random);
        Log whole;
        // Random bytes may hold errors. readWhole logs the first one and must not let anything
        // else escape.
        ASSERT_NO_THROW(whole = readWhole(text)) << show(text);
        EXPECT_EQ(readInPieces(text, cuts), whole) << show(text);
        EXPECT_EQ(readByCharacter(text), whole) << show(text);
        ASSERT_NO_THROW(readOnAfterErrors(text, cuts)) << show(text);
        // rfind at position 0 tests whether the last entry starts with dataEnd, that is, whether
        // the data ended without error; if so, its line must be 1 plus the line ends.
        if (!whole.empty() && whole.back().rfind("dataEnd", 0) == 0) {
            EXPECT_EQ(whole.back(), "dataEnd @" + std::to_string(1 + lineEndCount(text))) << show(text);
        }
    }
}

// A random well-formed file and the tags it must give.
struct ValidFile {
    std::string text;
    // Every tag written, in order, with its value before escaping.
    std::vector<std::pair<std::string, std::string>> tags;
    // The number of games written; each must bring exactly one game end.
    int games = 0;
};

ValidFile randomValidFile(std::mt19937_64& random) {
    static const std::vector<std::string> eols = {"\n", "\r\n", "\r"};
    static const std::string valueChars = "abc \"\\;{}[]%#\t";
    // chance(p) is true with p percent probability, and count(low, high) draws from low to high
    // inclusive.
    auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    auto count = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // One line end per file, so a CR and the next line's LF never pair up.
    const std::string lineEnd = eols[count(0, 2)];
    auto eol = [&lineEnd]() { return lineEnd; };
    auto text = [&](const std::string& chars, int maxLength) {
        std::string s;
        for (int n = count(0, maxLength); n > 0; --n) s += chars[count(0, static_cast<int>(chars.size()) - 1)];
        return s;
    };
    ValidFile file;
    // Zero to four games, so an empty file must give no tags and no game end.
    for (int game = count(0, 4); game > 0; --game) {
        // Escape and ';' lines come at a game's start and may hold characters that mean something
        // elsewhere in the grammar.
        if (chance(30)) file.text += "%" + text("ab %;[", 8) + eol();
        if (chance(30)) file.text += ";" + text("ab {[", 8) + eol();
        if (chance(20)) file.text += "{" + text("ab;[", 5) + eol() + text("ab", 5) + "}" + eol();
        for (int line = count(1, 6); line > 0; --line) {
            if (chance(60)) {
                const std::string name = text("EventSiteBoard_09", 6);
                const std::string value = text(valueChars, 10);
                file.tags.emplace_back(name, value);
                // The tag name may be empty and may be followed by a blank, a line end and a blank
                // before the quote. The value is escaped so that quotes and backslashes come back
                // as written, and a line end may come before the ].
                file.text += "[" + name + (chance(20) ? " " + eol() + " " : "") + "\"" +
                             escapeCharacters(value, "\"\\", '\\') + "\"" + (chance(20) ? eol() : "") + "]";
                if (chance(20)) file.text += " ;" + text("ab", 4);
                if (chance(20)) file.text += " {" + text("ab", 4) + "}";
            } else {
                // A section-data line: leading blanks, which the parser drops, then text, maybe
                // followed by a brace comment.
                file.text += text(" \t", 2) + "1S Pass" + text("ab \t", 6);
                if (chance(20)) file.text += "{c}";
            }
            file.text += eol();
            if (chance(10)) file.text += " " + text(" \t", 2) + eol();  // does not end the game
        }
        ++file.games;
        // The last game may run to the end of the data.
        if (game > 1 || chance(50)) {
            if (chance(30)) file.text += " " + text(" \t", 2) + eol();
            file.text += eol();
        }
    }
    return file;
}

// Collects name and value pairs and counts game ends while keeping Recorder's log, so the same run
// can also be compared with a byte-by-byte read.
class TagCollector : public Recorder {
public:
    std::vector<std::pair<std::string, std::string>> tags;
    int games = 0;
    void tag(PBNParser& parser, const std::string& name, const std::string& value,
             const std::string& rawValue) override {
        tags.emplace_back(name, value);
        Recorder::tag(parser, name, value, rawValue);
    }
    void gameEnd(PBNParser& parser) override {
        ++games;
        Recorder::gameEnd(parser);
    }
};

TEST(PBNParserFuzz, ValidFilesReadTheSameHoweverCut) {
    std::mt19937_64 random(1125);
    const int rounds = testing_support::scaled(1500);
    for (int round = 0; round < rounds; ++round) {
        const ValidFile file = randomValidFile(random);
        const std::vector<std::size_t> cuts = randomCuts(file.text, random);
        TagCollector collector;
        PBNParser parser(&collector);
        std::size_t from = 0;
        try {
            for (std::size_t to : cuts) {
                parser.parse(file.text.data() + from, file.text.data() + to);
                from = to;
            }
            parser.parse(file.text.data() + from, file.text.data() + file.text.size());
            parser.finish();
        } catch (const PBNParser::error& e) {
            ADD_FAILURE() << e.what() << " in " << show(file.text);
            // An error fails the round and skips the checks on the partial result.
            continue;
        }
        // Values without "#" marks come back exactly as written.
        std::vector<std::pair<std::string, std::string>> plain;
        for (const auto& t : file.tags) {
            if (t.second.compare(0, 1, "#") != 0) plain.push_back(t);
        }
        std::vector<std::pair<std::string, std::string>> readPlain;
        // Values starting with '#' were replaced by earlier values, so only the others are
        // compared, matched by position. The bound on both sizes keeps this loop in range before
        // the size check below.
        for (std::size_t i = 0; i < collector.tags.size() && i < file.tags.size(); ++i) {
            if (file.tags[i].second.compare(0, 1, "#") != 0) readPlain.push_back(collector.tags[i]);
        }
        ASSERT_EQ(collector.tags.size(), file.tags.size()) << show(file.text);
        EXPECT_EQ(readPlain, plain) << show(file.text);
        EXPECT_EQ(collector.games, file.games) << show(file.text);
        EXPECT_EQ(collector.log.back(), "dataEnd @" + std::to_string(1 + lineEndCount(file.text))) << show(file.text);
        EXPECT_EQ(readByCharacter(file.text), collector.log) << show(file.text);
    }
}

}  // namespace

#include "kestrin/parser_error.h"

#include "kestrin/card.h"

#include <ostream>
#include <sstream>
#include <utility>

namespace kestrin {

namespace {

// The most a message quotes of the text read: half a message, so that the
// position and the words of the error after it stay in view when a message
// that passes through Lua is cut again.
constexpr std::size_t quotedTextBytes = messageTextBytes / 2;

// The second to last bytes of a UTF-8 sequence are 10xxxxxx.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The longest UTF-8 sequence; a cut backs off at most one byte less.
constexpr std::size_t longestCharacter = 4;

// The bytes of the UTF-8 sequence that a lead byte starts: 110xxxxx two,
// 1110xxxx three, 11110xxx four (from C2 to F4, the leads of well-formed
// sequences); 1 for any other byte.
std::size_t sequenceLength(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0xc2 || b > 0xf4) return 1;
    return b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
}

// The character at the 1-based byte position: its whole UTF-8 sequence, so
// that a message quoting it stays valid text, or its one byte when no whole
// sequence starts there.
std::string characterAt(const std::string& text, int position) {
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return std::string();
    const std::size_t start = static_cast<std::size_t>(position) - 1;
    const std::size_t length = sequenceLength(text[start]);
    if (length > text.size() - start) return text.substr(start, 1);
    for (std::size_t i = 1; i < length; ++i)
        if (!continuesCharacter(text[start + i])) return text.substr(start, 1);
    return text.substr(start, length);
}

}  // namespace

parser_error::parser_error(const char* text, int position)
    : position(position), text(text ? text : "") {}

parser_error::parser_error(std::string text, int position) : position(position), text(std::move(text)) {}

parser_error::~parser_error() = default;

const char* parser_error::what() const noexcept {
    if (!whatCache.empty()) return whatCache.c_str();
    try {
        std::ostringstream out;
        print(out);
        whatCache = out.str();
        return whatCache.c_str();
    } catch (...) {
        // Out of memory while composing: a fixed text is better than nothing.
        return "Error";
    }
}

std::ostream& parser_error::printPrefix(std::ostream& out) const {
    out << "Error";
    if (!text.empty()) out << " in \"" << boundedMessageText(text, quotedTextBytes) << '"';
    if (position >= 0) out << " at position " << position;
    return out << ": ";
}

std::ostream& parser_error::print(std::ostream& out) const { return printPrefix(out); }

card_error::card_error(const char* text, int position, std::uint16_t card)
    : parser_error(text, position), card(card) {}

card_error::card_error(std::string text, int position, std::uint16_t card)
    : parser_error(std::move(text), position), card(card) {}

char card_error::cardLetter() const {
    return rankChar(card);
}

std::ostream& card_error::print(std::ostream& out) const {
    return printPrefix(out) << "bad card  \"" << cardLetter() << '"';
}

card_already_in_use::card_already_in_use(const char* text, int position, std::uint16_t card)
    : card_error(text, position, card) {}

card_already_in_use::card_already_in_use(std::string text, int position, std::uint16_t card)
    : card_error(std::move(text), position, card) {}

std::ostream& card_already_in_use::print(std::ostream& out) const {
    return printPrefix(out) << "card \"" << cardLetter()
                            << "\" is already in use (in other hand or earlier in this hand)";
}

bad_suit_len::bad_suit_len(const char* text, int position, std::int8_t expected,
                           std::int8_t received)
    : parser_error(text, position), expected(expected), received(received) {}

std::ostream& bad_suit_len::print(std::ostream& out) const {
    // Widened so the counts print as numbers, not as characters.
    return printPrefix(out) << "Bad suit length: expected: " << static_cast<int>(expected)
                            << " received: " << static_cast<int>(received);
}

unexpected_end::unexpected_end(const char* text, int position) : parser_error(text, position) {}

unexpected_end::unexpected_end(std::string text, int position) : parser_error(std::move(text), position) {}

std::ostream& unexpected_end::print(std::ostream& out) const {
    return printPrefix(out) << "Unexpected end.";
}

parser_error_msg::parser_error_msg(const char* text, int position, std::string message)
    : parser_error(text, position), message(std::move(message)) {}

std::ostream& parser_error_msg::print(std::ostream& out) const {
    return printPrefix(out) << message;
}

unexpected_character::unexpected_character(const char* text, int position)
    : parser_error(text, position), character(characterAt(this->text, position)) {}

unexpected_character::unexpected_character(std::string text, int position)
    : parser_error(std::move(text), position), character(characterAt(this->text, position)) {}

std::ostream& unexpected_character::print(std::ostream& out) const {
    return writeMessageText(printPrefix(out) << "unexpected character \"", character) << '"';
}

no_expected_exprassion::no_expected_exprassion(const char* text, int position,
                                               std::string expected, std::string received)
    : parser_error(text, position), expected(std::move(expected)), received(std::move(received)) {}

std::ostream& no_expected_exprassion::print(std::ostream& out) const {
    printPrefix(out) << "not received expected expression \"" << expected << '"';
    if (!received.empty()) out << ", received: \"" << received << '"';
    return out;
}

std::ostream& writeMessageText(std::ostream& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t zero = text.find('\0'); zero != std::string_view::npos; zero = text.find('\0', start)) {
        out.write(text.data() + start, static_cast<std::streamsize>(zero - start)) << "\\0";
        start = zero + 1;
    }
    return out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

std::string messageText(std::string_view text) {
    std::ostringstream out;
    writeMessageText(out, text);
    return out.str();
}

namespace {

// The bytes a message shows for one byte of text.
std::size_t shownBytes(char c) { return c == '\0' ? 2 : 1; }

}  // namespace

std::string boundedMessageText(std::string_view text, std::size_t maxBytes) {
    const std::size_t markBytes = std::string_view(cutTextMark).size();
    const std::size_t room = maxBytes > markBytes ? maxBytes - markBytes : 0;
    std::size_t shown = 0;
    std::size_t fitting = 0;  // bytes of text whose message fits beside the mark
    std::size_t read = 0;
    for (; read < text.size(); ++read) {
        shown += shownBytes(text[read]);
        if (shown > maxBytes) break;
        if (shown <= room) fitting = read + 1;
    }
    if (read == text.size()) return messageText(text);
    std::size_t cut = fitting;
    for (std::size_t backed = 1; backed < longestCharacter && cut > 0 && continuesCharacter(text[cut]); ++backed)
        --cut;
    return messageText(text.substr(0, cut)) + cutTextMark;
}

void refuseZeroByte(std::string_view text) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        throw unexpected_character(std::string(text), static_cast<int>(zero) + 1);
}

}  // namespace kestrin

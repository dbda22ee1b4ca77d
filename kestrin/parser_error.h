#pragma once
// Exceptions of the notation readers. Each carries the text being read, the
// 1-based position of the offending character (-1 when unknown) and a
// kind-specific detail. what() is composed on first request as
//   Error[ in "<text>"][ at position <n>]: <words of the kind>
// and kept in the object.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrin {

class parser_error : public std::exception {
public:
    // A null text counts as "". The text may hold zero bytes (a string
    // from Lua keeps its length); messages show them as \0.
    parser_error(const char* text, int position);
    parser_error(std::string text, int position);
    ~parser_error() override;

    // The composed message; valid as long as the object lives.
    const char* what() const noexcept override;
    // Writes the whole message.
    virtual std::ostream& print(std::ostream& out) const;
    // Writes "Error", the quoted text, the position and ": ".
    std::ostream& printPrefix(std::ostream& out) const;

    int position;      // 1-based; -1 when no position is known
    std::string text;  // empty when the reader has none to give

private:
    mutable std::string whatCache;  // empty until the first what()
};

// A card of the given rank bit is bad.
class card_error : public parser_error {
public:
    card_error(const char* text, int position, std::uint16_t card);
    card_error(std::string text, int position, std::uint16_t card);
    std::ostream& print(std::ostream& out) const override;

    std::uint16_t card;  // rank bit of the offending card

protected:
    // The rank letter, or '?' when card is not a single rank bit.
    char cardLetter() const;
};

// A rank repeated in a suit, or already held by another hand.
class card_already_in_use : public card_error {
public:
    card_already_in_use(const char* text, int position, std::uint16_t card);
    card_already_in_use(std::string text, int position, std::uint16_t card);
    std::ostream& print(std::ostream& out) const override;
};

// Hands of a deal with different numbers of cards.
class bad_suit_len : public parser_error {
public:
    bad_suit_len(const char* text, int position, std::int8_t expected, std::int8_t received);
    std::ostream& print(std::ostream& out) const override;

    std::int8_t expected;
    std::int8_t received;
};

// The input ended where a word was needed.
class unexpected_end : public parser_error {
public:
    explicit unexpected_end(const char* text = "", int position = -1);
    unexpected_end(std::string text, int position);
    std::ostream& print(std::ostream& out) const override;
};

// A free-worded error.
class parser_error_msg : public parser_error {
public:
    parser_error_msg(const char* text, int position, std::string message);
    std::ostream& print(std::ostream& out) const override;

    std::string message;
};

// A character that has no place where it stands: the one at the 1-based
// byte position of text.
class unexpected_character : public parser_error {
public:
    unexpected_character(const char* text, int position);
    unexpected_character(std::string text, int position);
    std::ostream& print(std::ostream& out) const override;

    // The whole character: a UTF-8 sequence of up to four bytes, or the one
    // byte when none starts there (a byte of another encoding); empty when
    // the position lies outside the text.
    std::string character;
};

// A word that should have been there was not.
class no_expected_exprassion : public parser_error {
public:
    no_expected_exprassion(const char* text, int position, std::string expected,
                           std::string received);
    std::ostream& print(std::ostream& out) const override;

    std::string expected;
    std::string received;  // what was found instead; may be empty
};

// Text as a message shows it: a zero byte, which would end the C string of
// what() there, is written as the two characters \0.
std::ostream& writeMessageText(std::ostream& out, std::string_view text);
std::string messageText(std::string_view text);

// The longest text a message shows of a value it did not write itself (a
// Lua error value may be hundreds of megabytes): more than a message box of
// 1000 x 700 pixels holds (some 40 lines of 100 characters) and a few
// screens of a terminal, so nothing readable is lost, while copying,
// escaping and drawing it costs next to nothing.
constexpr std::size_t messageTextBytes = 4096;
// Ends a text that was cut.
constexpr const char* cutTextMark = "\u2026";

// messageText of text, at most maxBytes long: a longer text is cut between
// two characters (never inside a UTF-8 sequence, nor inside a \0) and ends
// with cutTextMark. Reads no more than maxBytes + 1 bytes of text.
std::string boundedMessageText(std::string_view text, std::size_t maxBytes = messageTextBytes);

// Throws unexpected_character at the first zero byte of text: a name or a
// command handed on as a C string would end there.
void refuseZeroByte(std::string_view text);

}  // namespace kestrin

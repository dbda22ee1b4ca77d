#pragma once
// Breaks a text into lines no wider than a limit: at spaces where it can,
// inside a word only when the word alone is wider (never inside a UTF-8
// character). The text's own line breaks stay, and so does every line that
// fits already.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Whether byte starts a UTF-8 character (is no continuation byte): where a
// text may be cut or measured in pieces.
inline bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Width of a piece of text, in the unit of the limit (pixels of a font).
using TextWidth = std::function<int(std::string_view)>;

struct WrappedText {
    std::vector<std::string> lines;
    bool cut = false;  // more lines would have followed the last one kept
};

// Stops after maxLines lines: a text of any length costs only what is kept.
WrappedText wrapText(std::string_view text, int maxWidth, std::size_t maxLines,
                     const TextWidth& width);

#pragma once
// Reading whole deals into kestrin::Hands (the members are declared with the
// record in card.h) and the small helpers the readers and checks use.
//
// Layouts read: hands one after another in a seat order ("NESW", "ESWN",
// "SWNE", "WNES"), a diagram, a PBN-style deal string "N:<hand> <hand> ..."
// and a LIN-style deal string "3S23H4,S5...". Bad input throws the
// parser_error family; Hands::validate throws std::runtime_error.
#include "kestrin/card.h"

#include <istream>
#include <sstream>
#include <string>

namespace kestrin {

// Reads characters until one that is not white space and returns it
// (consumed); the end-of-file value at the end of input.
int skipSpaces(std::istream& in);

// The parts written one after another, as a stream would write them.
template <typename... Parts>
std::string concatText(const Parts&... parts) {
    std::ostringstream out;
    (void)(out << ... << parts);
    return out.str();
}

}  // namespace kestrin

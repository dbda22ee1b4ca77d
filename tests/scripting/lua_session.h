#pragma once
// A Lua state with the standard and card-set libraries (or others of the
// test's choice), and evaluators that turn the results of an expression list
// or of a chunk into one line of text.
#include <string>

#include "scripting/card_set_library.h"

namespace testing_support {

class LuaSession {
public:
    LuaSession();
    // With the libraries that openLibraries, called in protected mode, opens
    // instead (the card-set library among them).
    explicit LuaSession(lua_CFunction openLibraries);
    ~LuaSession();
    LuaSession(const LuaSession&) = delete;
    LuaSession& operator=(const LuaSession&) = delete;

    // The results of the expressions, each through tostring, separated by
    // one blank; "error: <message>" when evaluating them raises.
    std::string eval(const std::string& expressions);
    // Runs a chunk; returns "" or its error message.
    std::string run(const std::string& chunk);
    // Runs the chunk "case" and returns its results, each through tostring,
    // separated by one blank; "error: <message>" when it fails.
    std::string results(const std::string& chunk);
    // Binds a new card set holding bits to the global name.
    void setCardSet(const char* name, kestrin::CardSet bits);

    lua_State* state() const { return L; }

private:
    lua_State* L;
};

}  // namespace testing_support

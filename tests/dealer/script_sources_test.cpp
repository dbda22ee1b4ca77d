#include "dealer/script_sources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <lua.hpp>
#include <string>

#include "dealer/scratch_files.h"

namespace {

// Lua's allocator, leaving errno changed after every call as a C library may
// on any call: a message must name the reason the read failed with.
void* allocatorThatTouchesErrno(void*, void* block, std::size_t, std::size_t size) {
    errno = EILSEQ;
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

TEST(ScriptSources, AFailedReadNamesItsOwnReason) {
    lua_State* L = lua_newstate(allocatorThatTouchesErrno, nullptr);
    ASSERT_NE(L, nullptr);
    ScriptSources sources({"/"});
    EXPECT_EQ(sources.load(L, 0), LUA_ERRFILE);
    EXPECT_STREQ(lua_tostring(L, -1), "cannot read /: Is a directory");
    lua_close(L);
}

// Small enough to fill a pipe without blocking its writer.
constexpr std::size_t kLimit = 100;
constexpr const char* kTooLong = "The script is longer than 100 bytes.";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// "x = 1", then a comment that pads the text to size bytes.
std::string settingX(std::size_t size, const std::string& before = "") {
    std::string text = before + "x = 1 --";
    text.resize(size, '-');
    return text;
}

// Loads source 0 and runs it: "" when x came out as 1, else the message.
std::string loadAndRun(ScriptSources& sources) {
    lua_State* L = luaL_newstate();
    std::string outcome;
    const int status = sources.load(L, 0);
    if (status != LUA_OK) {
        outcome = std::to_string(status) + ": " + lua_tostring(L, -1);
    } else if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        outcome = lua_tostring(L, -1);
    } else {
        lua_getglobal(L, "x");
        if (lua_tointeger(L, -1) != 1) outcome = "x is not 1";
    }
    lua_close(L);
    return outcome;
}

const std::string kRefused = std::to_string(LUA_ERRFILE) + ": " + kTooLong;
// A file that is all interpreter line loads as an empty chunk.
const std::string kEmptyChunk = "x is not 1";

TEST(ScriptSources, AFileUpToTheLimitLoadsAndALongerOneIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string outcome;
    };
    const Case cases[] = {
        {"one byte under", settingX(kLimit - 1), ""},
        {"exactly the limit", settingX(kLimit), ""},
        {"one byte over", settingX(kLimit + 1), kRefused},
        {"far over", settingX(10 * kLimit), kRefused},
        {"byte order mark within the limit", settingX(kLimit, kByteOrderMark), ""},
        {"byte order mark over the limit", settingX(kLimit + 1, kByteOrderMark), kRefused},
        {"interpreter line within the limit", settingX(kLimit, "#!/usr/bin/shufflon\n"), ""},
        // What Lua skips counts: an endless first line is refused too.
        {"interpreter line over the limit", "#!" + std::string(kLimit, 'x') + "\nx = 1", kRefused},
        {"interpreter line whose line end is the last byte", "#" + std::string(kLimit - 2, 'x') + "\n", kEmptyChunk},
        {"interpreter line up to the limit, no line end", "#" + std::string(kLimit - 1, 'x'), kEmptyChunk},
        {"interpreter line whose line end is one byte over", "#" + std::string(kLimit - 1, 'x') + "\n", kRefused},
    };
    const std::string path = dealer_testing::scratchPath("limit.lua");
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        ScriptSources sources({path}, kLimit);
        EXPECT_EQ(loadAndRun(sources), c.outcome) << c.name;
        // The text kept is what later workers compile.
        if (c.outcome != kRefused) {
            EXPECT_EQ(loadAndRun(sources), c.outcome) << c.name << ", compiled again";
        }
    }
    std::remove(path.c_str());
}

// A pipe whose writer has not closed it yet: reading past what it holds
// waits for ever.
TEST(ScriptSources, APipeThatGoesOnIsReadNoFurtherThanTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        bool closed;  // the writer has closed the pipe
        std::string outcome;
    };
    const Case cases[] = {
        {"exactly the limit, closed", settingX(kLimit), true, ""},
        {"over the limit, going on", settingX(3 * kLimit), false, kRefused},
        {"one byte over the limit, going on", settingX(kLimit + 1), false, kRefused},
        {"endless first line, going on", "#" + std::string(3 * kLimit, 'x'), false, kRefused},
        {"first line of exactly the limit, closed", "#" + std::string(kLimit - 1, 'x'), true, kEmptyChunk},
        {"first line one byte over the limit, going on", "#" + std::string(kLimit, 'x'), false, kRefused},
    };
    for (const Case& c : cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], c.text.data(), c.text.size()), static_cast<ssize_t>(c.text.size())) << c.name;
        if (c.closed) close(ends[1]);
        ScriptSources sources({"/dev/fd/" + std::to_string(ends[0])}, kLimit);
        std::future<std::string> outcome = std::async(std::launch::async, [&] { return loadAndRun(sources); });
        // Generous: only a load that waits on the pipe takes longer.
        const bool done = outcome.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (!c.closed) close(ends[1]);  // ends a load that waits
        EXPECT_TRUE(done) << c.name << ": read on past the limit";
        EXPECT_EQ(outcome.get(), c.outcome) << c.name;
        close(ends[0]);
    }
}

}  // namespace

#pragma once
// The user's script files, each read once: the first worker's Lua loads a
// file straight from it, as Lua's own file loader does, and keeps the text
// it read; every later worker compiles that same text. A pipe or FIFO
// cannot be read a second time, and a file may change between two reads.
#include <cstddef>
#include <string>
#include <vector>

struct lua_State;

// A script is a few kilobytes. This is far past any written by hand or made
// by a program, and small enough to keep: a source that never ends (a pipe
// from a program that runs on) is refused here instead of filling memory.
constexpr std::size_t kMaxScriptTextBytes = std::size_t{64} << 20;

class ScriptSources {
public:
    // maxTextBytes: the most bytes a script file may have, counted as read
    // (a byte order mark and a first line that Lua skips count too).
    explicit ScriptSources(std::vector<std::string> fileNames, std::size_t maxTextBytes = kMaxScriptTextBytes);

    std::size_t size() const { return files.size(); }
    bool empty() const { return files.empty(); }
    const std::string& fileName(std::size_t i) const { return files[i].name; }

    // Loads script i as luaL_loadfilex loads a file in text mode: the same
    // chunk name, the same messages (cannot open, cannot read, a binary
    // chunk refused), the chunk or the message pushed and the status
    // returned; a file longer than the limit is refused as one that cannot
    // be read, after reading one byte past the limit and keeping at most the
    // limit. The first successful load reads the file; later ones compile
    // what it read. To be called from a protected call, by the
    // worker threads' builder only (workers are built on the main thread).
    int load(lua_State* L, std::size_t i);

private:
    struct File {
        std::string name;
        std::string chunkName;  // "@" and the name, as Lua names a file's chunk
        std::string text;       // what Lua read of the file
        bool read = false;      // text holds the whole of a chunk that loaded
    };
    int loadFromFile(lua_State* L, File& file);
    std::vector<File> files;
    std::size_t maxTextBytes;
    std::string tooLongMessage;  // made here: the loading frame may be left by a Lua error
};

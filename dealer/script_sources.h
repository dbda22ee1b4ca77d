#pragma once
// The user's script files, each read once, on the first worker's first use:
// every worker compiles that same text. A pipe or FIFO cannot be read a
// second time, and a file may change between two reads.
#include <cstddef>
#include <string>
#include <vector>

struct lua_State;

class ScriptSources {
public:
    explicit ScriptSources(std::vector<std::string> fileNames);

    std::size_t size() const { return files.size(); }
    bool empty() const { return files.empty(); }
    const std::string& fileName(std::size_t i) const { return files[i].name; }

    // Reads file i unless it has been read already (on the constructing
    // thread only: workers are built on the main thread).
    void read(std::size_t i);
    // Loads file i, read before, as luaL_loadfilex would load the file: the
    // same chunk name and the same messages (cannot open, cannot read, a
    // binary chunk refused). Pushes the chunk, or the message, as
    // luaL_loadfilex does, and returns its status.
    int load(lua_State* L, std::size_t i) const;

private:
    struct File {
        std::string name;
        bool read = false;
        std::string chunkName;  // "@" and the name, as Lua names a file's chunk
        // The chunk's text, or the message of the failed read.
        std::string text;
        bool readable = false;
    };
    std::vector<File> files;
};

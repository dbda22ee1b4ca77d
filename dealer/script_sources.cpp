#include "dealer/script_sources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <new>
#include <utility>

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
// Text only: Lua does not verify precompiled chunks, and a corrupted one can
// crash the program.
constexpr const char* kTextMode = "t";

// What lua_load reads of a file: first the bytes looked at to skip what
// Lua's file loader skips, then the file block by block. Every byte handed
// to Lua is kept in text.
struct FileReader {
    std::FILE* file;
    std::string* text;
    bool outOfMemory;
    int readError;        // errno of the first failed read; 0 while none failed
    std::size_t pending;  // bytes of buffer read ahead and not yet handed
    char buffer[BUFSIZ];
};

// Keeps the reason of a read that has just failed: Lua's own work between
// here and the end of the load may change errno.
void noteReadError(FileReader& r) {
    if (r.readError == 0 && std::ferror(r.file)) r.readError = errno ? errno : EIO;
}

int nextChar(FileReader& r) {
    const int c = std::getc(r.file);
    if (c == EOF) noteReadError(r);
    return c;
}

const char* readBlock(lua_State*, void* data, std::size_t* size) {
    FileReader& r = *static_cast<FileReader*>(data);
    if (r.pending > 0) {
        *size = r.pending;
        r.pending = 0;
    } else {
        // Reading on after the end would block on a FIFO.
        if (std::feof(r.file)) return nullptr;
        *size = std::fread(r.buffer, 1, sizeof r.buffer, r.file);
        if (*size < sizeof r.buffer) noteReadError(r);
    }
    try {
        r.text->append(r.buffer, *size);
    } catch (const std::bad_alloc&) {
        r.outOfMemory = true;
        return nullptr;
    }
    return r.buffer;
}

// A UTF-8 byte order mark is dropped; the bytes of a partial one stay.
// Returns the first character after it.
int skipByteOrderMark(FileReader& r) {
    const char* mark = kByteOrderMark;
    r.pending = 0;
    int c = 0;
    do {
        c = nextChar(r);
        if (c == EOF || c != static_cast<unsigned char>(*mark++)) return c;
        r.buffer[r.pending++] = static_cast<char>(c);
    } while (*mark != '\0');
    r.pending = 0;
    return nextChar(r);
}

// A first line starting with '#' (a Unix interpreter line) gives way to an
// empty line, so that line numbers stay those of the file.
void readStart(FileReader& r) {
    int c = skipByteOrderMark(r);
    if (c == '#') {
        do {
            c = nextChar(r);
        } while (c != EOF && c != '\n');
        c = nextChar(r);
        r.buffer[r.pending++] = '\n';
    }
    if (c != EOF) r.buffer[r.pending++] = static_cast<char>(c);
}

// Lua's message for a file that cannot be opened or read.
int pushFileError(lua_State* L, const char* what, const std::string& name, int error) {
    lua_pushfstring(L, "cannot %s %s: %s", what, name.c_str(), std::strerror(error));
    return LUA_ERRFILE;
}

}  // namespace

ScriptSources::ScriptSources(std::vector<std::string> fileNames) {
    files.reserve(fileNames.size());
    for (std::string& name : fileNames) {
        files.emplace_back();
        files.back().chunkName = "@" + name;
        files.back().name = std::move(name);
    }
}

int ScriptSources::load(lua_State* L, std::size_t i) {
    File& file = files[i];
    if (!file.read) return loadFromFile(L, file);
    return luaL_loadbufferx(L, file.text.data(), file.text.size(), file.chunkName.c_str(), kTextMode);
}

// Only plain data lives in this frame: the Lua calls below may raise.
int ScriptSources::loadFromFile(lua_State* L, File& file) {
    FileReader r;
    r.file = std::fopen(file.name.c_str(), "r");
    if (!r.file) return pushFileError(L, "open", file.name, errno);
    file.text.clear();
    r.text = &file.text;
    r.outOfMemory = false;
    r.readError = 0;
    readStart(r);
    const int top = lua_gettop(L);
    const int status = lua_load(L, readBlock, &r, file.chunkName.c_str(), kTextMode);
    std::fclose(r.file);
    if (r.readError != 0) {
        lua_settop(L, top);
        return pushFileError(L, "read", file.name, r.readError);
    }
    if (r.outOfMemory) {
        lua_settop(L, top);
        lua_pushliteral(L, "not enough memory");
        return LUA_ERRMEM;
    }
    // A chunk that loaded was read to its end; a refused one runs nowhere.
    file.read = status == LUA_OK;
    return status;
}

#include "dealer/script_sources.h"

#include <libintl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <new>
#include <utility>

#include "dealer/dealer_config.h"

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
    std::size_t limit;      // bytes of the file that may be read
    std::size_t bytesRead;  // of the file, skipped ones included
    bool tooLong;           // the file goes on past the limit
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
    // Reading on would wait for a pipe's writer for nothing.
    if (r.tooLong) return EOF;
    const int c = std::getc(r.file);
    if (c == EOF) {
        noteReadError(r);
        return EOF;
    }
    if (++r.bytesRead > r.limit) {
        r.tooLong = true;
        return EOF;
    }
    return c;
}

// Grows text as appending would, by doubling, but never past the limit.
void makeRoom(FileReader& r, std::size_t size) {
    std::string& text = *r.text;
    if (text.capacity() - text.size() >= size) return;
    text.reserve(std::min(r.limit, std::max(2 * text.capacity(), text.size() + size)));
}

const char* readBlock(lua_State*, void* data, std::size_t* size) {
    FileReader& r = *static_cast<FileReader*>(data);
    if (r.pending > 0) {
        *size = r.pending;
        r.pending = 0;
    } else {
        // Reading on after the end would block on a FIFO.
        if (std::feof(r.file) || r.tooLong) return nullptr;
        // One byte past the limit tells a file of exactly the limit from a
        // longer one.
        const std::size_t room = r.limit - r.bytesRead;
        const std::size_t wanted = room < sizeof r.buffer ? room + 1 : sizeof r.buffer;
        *size = std::fread(r.buffer, 1, wanted, r.file);
        r.bytesRead += *size;
        if (*size > room) {
            r.tooLong = true;
            return nullptr;
        }
        if (*size < wanted) noteReadError(r);
    }
    try {
        makeRoom(r, *size);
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

std::string tooLongText(std::size_t maxTextBytes) {
    const unsigned long n = static_cast<unsigned long>(maxTextBytes);
    return formatMessage(ngettext("The script is longer than %1% byte.", "The script is longer than %1% bytes.", n),
                         std::to_string(maxTextBytes));
}

}  // namespace

ScriptSources::ScriptSources(std::vector<std::string> fileNames, std::size_t maxTextBytes)
    : maxTextBytes(maxTextBytes), tooLongMessage(tooLongText(maxTextBytes)) {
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
    r.limit = maxTextBytes;
    r.bytesRead = 0;
    r.tooLong = false;
    r.outOfMemory = false;
    r.readError = 0;
    readStart(r);
    const int top = lua_gettop(L);
    // A first line that goes on past the limit leaves nothing to load.
    const int status = r.tooLong ? LUA_ERRFILE : lua_load(L, readBlock, &r, file.chunkName.c_str(), kTextMode);
    std::fclose(r.file);
    if (r.readError != 0) {
        lua_settop(L, top);
        return pushFileError(L, "read", file.name, r.readError);
    }
    if (r.tooLong) {
        file.text.clear();
        file.text.shrink_to_fit();
        lua_settop(L, top);
        lua_pushlstring(L, tooLongMessage.data(), tooLongMessage.size());
        return LUA_ERRFILE;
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

#include "dealer/script_sources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <utility>

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = 3;
// Text only: Lua does not verify precompiled chunks, and a corrupted one can
// crash the program.
constexpr const char* kTextMode = "t";

std::string fileMessage(const char* what, const std::string& name, int error) {
    return std::string("cannot ") + what + " " + name + ": " + std::strerror(error);
}

// What Lua's file loader makes of a file: a UTF-8 byte order mark is
// dropped, and a first line starting with '#' (a Unix interpreter line)
// becomes empty, so that line numbers stay those of the file.
void dropLeadingLines(std::string& text) {
    if (text.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0) text.erase(0, kByteOrderMarkLength);
    if (text.empty() || text[0] != '#') return;
    const std::size_t end = text.find('\n');
    text.erase(0, end == std::string::npos ? text.size() : end);
    if (end == std::string::npos) text = "\n";
}

}  // namespace

ScriptSources::ScriptSources(std::vector<std::string> fileNames) {
    files.reserve(fileNames.size());
    for (std::string& name : fileNames) {
        files.emplace_back();
        files.back().name = std::move(name);
    }
}

void ScriptSources::read(std::size_t i) {
    File& file = files[i];
    if (file.read) return;
    file.read = true;
    file.chunkName = "@" + file.name;
    std::FILE* in = std::fopen(file.name.c_str(), "r");
    if (!in) {
        file.text = fileMessage("open", file.name, errno);
        return;
    }
    std::string text;
    char buffer[BUFSIZ];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) {
        file.text = fileMessage("read", file.name, error);
        return;
    }
    dropLeadingLines(text);
    file.text = std::move(text);
    file.readable = true;
}

int ScriptSources::load(lua_State* L, std::size_t i) const {
    const File& file = files[i];
    if (!file.readable) {
        lua_pushlstring(L, file.text.data(), file.text.size());
        return LUA_ERRFILE;
    }
    return luaL_loadbufferx(L, file.text.data(), file.text.size(), file.chunkName.c_str(), kTextMode);
}

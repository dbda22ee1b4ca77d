#pragma once
// A process's or thread's line in /proc (its stat file), as the tests read
// the state and CPU time of the programs and threads they watch.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The fields after the command name, from the state on (state 0, utime 11,
// stime 12); the name, in parentheses, may hold spaces. Empty when the file
// cannot be read.
inline std::vector<std::string> statFields(const std::string& path) {
    std::string line;
    std::getline(std::ifstream(path), line);
    std::vector<std::string> fields;
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos) return fields;
    std::istringstream words(line.substr(name + 1));
    for (std::string w; words >> w;) fields.push_back(w);
    return fields;
}

}  // namespace testing_support

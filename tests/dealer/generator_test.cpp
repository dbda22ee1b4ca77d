/*
 * Checks that directoryOf keeps a path up to its last slash, backslash or drive colon, and returns
 * an empty string when the path has none of these.
 */
#include "dealer/generator.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryOf, KeepsEverythingUpToTheLastSeparator) {
    struct Case {
        const char* path;
        const char* directory;
    };
    const Case cases[] = {
        {"C:\\x\\shufflon.exe", "C:\\x\\"}, {"/usr/local/bin/shufflon", "/usr/local/bin/"},
        {"shufflon", ""},                   {"./shufflon", "./"},
        {"C:shufflon", "C:"},               {"a/b\\c", "a/b\\"},
        {"", ""},                           {"dir/", "dir/"},
    };
    for (const Case& c : cases) EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
}

}  // namespace

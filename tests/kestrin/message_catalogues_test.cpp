/*
 * Checks how the program's path picks the message catalogue folder and how setUpMessageCatalogues
 * binds gettext domains. directoryOf keeps everything up to the last '/', '\' or drive colon, and
 * catalogueFolder appends "i18n" to that directory. The set-up call binds its domain to that
 * folder with UTF-8 text, makes it the current domain and leaves LC_NUMERIC at "C".
 */
#include "kestrin/message_catalogues.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>

#include "kestrin/program_path.h"

namespace {

TEST(DirectoryOf, KeepsEverythingUpToTheLastSeparator) {
    struct Case {
        const char* path;
        const char* directory;
    };
    // "C:shufflon" keeps "C:", so a drive colon ends the directory just as a slash does; a path
    // with no separator gives an empty directory.
    const Case cases[] = {
        {"C:\\x\\shufflon.exe", "C:\\x\\"}, {"/usr/local/bin/shufflon", "/usr/local/bin/"},
        {"shufflon", ""},                   {"./shufflon", "./"},
        {"C:shufflon", "C:"},               {"a/b\\c", "a/b\\"},
        {"", ""},                           {"dir/", "dir/"},
    };
    for (const Case& c : cases) EXPECT_EQ(kestrin::directoryOf(c.path), c.directory) << c.path;
}

TEST(MessageCatalogues, FolderBesideTheProgram) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\apps\\prog.exe", "C:\\apps\\i18n"},
        {"prog.exe", "i18n"},
        {"C:prog.exe", "C:i18n"},
        {"/usr/bin/trickscope", "/usr/bin/i18n"},
        {"build/bin/trickscope", "build/bin/i18n"},
        {"", "i18n"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(kestrin::catalogueFolder(path), folder) << path;
}

TEST(MessageCatalogues, SetUpBindsTheDomainAndKeepsNumbersPlain) {
    const std::string folder = kestrin::setUpMessageCatalogues("kestrin_test", "/opt/tools/prog");
    EXPECT_EQ(folder, "/opt/tools/i18n");
    EXPECT_STREQ(bindtextdomain("kestrin_test", nullptr), "/opt/tools/i18n");
    EXPECT_STREQ(bind_textdomain_codeset("kestrin_test", nullptr), "UTF-8");
    EXPECT_STREQ(textdomain(nullptr), "kestrin_test");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    kestrin::bindMessageCatalogue("kestrin_library", folder);
    EXPECT_STREQ(bindtextdomain("kestrin_library", nullptr), "/opt/tools/i18n");
    EXPECT_STREQ(bind_textdomain_codeset("kestrin_library", nullptr), "UTF-8");
    EXPECT_STREQ(textdomain(nullptr), "kestrin_test") << "a further domain leaves the current one";
    // Puts the whole locale back to "C" so that later tests do not run under what the set-up
    // changed.
    std::setlocale(LC_ALL, "C");
}

}  // namespace

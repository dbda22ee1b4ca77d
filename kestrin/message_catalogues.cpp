/*
 * Sets up gettext message catalogues. The locale comes from the environment, but numbers keep the
 * "C" form. Each domain is bound to the "i18n" folder beside the program file, with UTF-8 output.
 * setUpMessageCatalogues sets the current domain, and bindMessageCatalogue adds further domains to
 * the same folder.
 */
#include "kestrin/message_catalogues.h"

#include <libintl.h>

#include <clocale>

#include "kestrin/program_path.h"

namespace kestrin {

namespace {

constexpr const char* kFolderName = "i18n";
constexpr const char* kCodeSet = "UTF-8";

}  // namespace

std::string catalogueFolder(const std::string& programPath) { return directoryOf(programPath) + kFolderName; }

std::string setUpMessageCatalogues(const char* domain, const std::string& programPath) {
    std::setlocale(LC_ALL, "");
    // Lua and the notation readers read and write numbers with '.', whatever
    // the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    const std::string folder = catalogueFolder(programPath);
    bindMessageCatalogue(domain, folder);
    // This comes after binding so that lookups without an explicit domain go to the bound folder.
    textdomain(domain);
    return folder;
}

void bindMessageCatalogue(const char* domain, const std::string& folder) {
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, kCodeSet);
}

}  // namespace kestrin

#pragma once
// Both programs read their message catalogues from the folder "i18n" beside
// the program's file, with code set UTF-8.
#include <string>

namespace kestrin {

// directoryOf(programPath) followed by "i18n".
std::string catalogueFolder(const std::string& programPath);

// Sets the locale from the environment, keeps numbers in the "C" form, binds
// domain to the catalogue folder beside programPath with code set UTF-8 and
// makes it the current domain. Returns the folder, for further domains.
std::string setUpMessageCatalogues(const char* domain, const std::string& programPath);

// Binds a further domain to folder with code set UTF-8; the current domain
// stays.
void bindMessageCatalogue(const char* domain, const std::string& folder);

}  // namespace kestrin

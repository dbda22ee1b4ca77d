#pragma once
// Message catalogues: the program's domain and panekit's, read from the
// folder "i18n" beside the program.
#include <string>

// The program path up to and including its last '\\', '/' or ':', then "i18n".
std::string catalogueFolder(const char* programPath);

// Sets the locale (numbers stay in the "C" form), binds both domains with
// code set UTF-8, makes `domain` current and translates FLTK's button labels
// (OK, Cancel, Yes, No and the alert box's Close).
void initTranslations(const char* domain, const char* programPath);

// panekit's own text domain.
extern const char* const panekitDomain;

#pragma once
// Message catalogues: the program's domain and panekit's, read from the
// folder "i18n" beside the program (kestrin/message_catalogues.h).

// Sets the locale (numbers stay in the "C" form), binds both domains with
// code set UTF-8, makes `domain` current and translates FLTK's button labels
// (OK, Cancel, Yes, No and the alert box's Close). A null programPath counts
// as "".
void initTranslations(const char* domain, const char* programPath);

// panekit's own text domain.
extern const char* const panekitDomain;

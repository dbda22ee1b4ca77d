/*
 * Binds the program's catalogue folder and then panekit's domain, and replaces FLTK's shared
 * button labels with panekit's translations. It must run before any OKCancelGroup is built,
 * because those take their labels once.
 */
#include "gui/panekit/translations.h"

#include <FL/fl_ask.H>
#include <libintl.h>

#include "kestrin/message_catalogues.h"

const char* const panekitDomain = "panekit";

void initTranslations(const char* domain, const char* programPath) {
    const std::string folder = kestrin::setUpMessageCatalogues(domain, programPath ? programPath : "");
    // Reuses the folder that setUpMessageCatalogues returned, so both domains are read from the
    // same place.
    kestrin::bindMessageCatalogue(panekitDomain, folder);
    fl_ok = dgettext(panekitDomain, "&OK");
    fl_cancel = dgettext(panekitDomain, "&Cancel");
    fl_yes = dgettext(panekitDomain, "&Yes");
    fl_no = dgettext(panekitDomain, "&No");
    // The alert box's only button.
    fl_close = dgettext(panekitDomain, "&Close");
}

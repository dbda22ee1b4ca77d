#include "gui/panekit/translations.h"

#include <FL/fl_ask.H>
#include <libintl.h>

#include <clocale>

const char* const panekitDomain = "panekit";

std::string catalogueFolder(const char* programPath) {
    const std::string path = programPath ? programPath : "";
    const std::size_t cut = path.find_last_of("\\/:");
    return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "i18n";
}

void initTranslations(const char* domain, const char* programPath) {
    const std::string folder = catalogueFolder(programPath);
    std::setlocale(LC_ALL, "");
    // Lua and the notation readers expect '.' as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
    textdomain(domain);
    bindtextdomain(panekitDomain, folder.c_str());
    bind_textdomain_codeset(panekitDomain, "UTF-8");
    fl_ok = dgettext(panekitDomain, "&OK");
    fl_cancel = dgettext(panekitDomain, "&Cancel");
    fl_yes = dgettext(panekitDomain, "&Yes");
    fl_no = dgettext(panekitDomain, "&No");
    // The alert box's only button.
    fl_close = dgettext(panekitDomain, "&Close");
}

#pragma once
// The interface in one language for a test's scope: the catalogues beside
// the test program are read with LANG=C.UTF-8 and LANGUAGE set as a user
// sets them; leaving the scope brings back the English texts.
#include <FL/fl_ask.H>

#include <clocale>
#include <cstdlib>
#include <string>

#include "gui/panekit/translations.h"

class UiLanguage {
public:
    // "en" for the texts as written, "pl" for the Polish catalogue.
    explicit UiLanguage(const std::string& language) {
        const char* old = std::getenv("LANGUAGE");
        hadLanguage_ = old != nullptr;
        if (old) oldLanguage_ = old;
        setenv("LANG", "C.UTF-8", 1);
        setenv("LANGUAGE", language.c_str(), 1);
        const char* dir = std::getenv("KESTRIN_BINARY_DIR");
        initTranslations("trickscope", (std::string(dir ? dir : ".") + "/bin/test_gui").c_str());
    }
    ~UiLanguage() {
        if (hadLanguage_)
            setenv("LANGUAGE", oldLanguage_.c_str(), 1);
        else
            unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");  // gettext answers with the texts as written
        fl_ok = buttons_[0];
        fl_cancel = buttons_[1];
        fl_yes = buttons_[2];
        fl_no = buttons_[3];
        fl_close = buttons_[4];
    }
    UiLanguage(const UiLanguage&) = delete;
    UiLanguage& operator=(const UiLanguage&) = delete;

private:
    const char* buttons_[5] = {fl_ok, fl_cancel, fl_yes, fl_no, fl_close};
    std::string oldLanguage_;
    bool hadLanguage_ = false;
};

/*
 * Finds the home directory from the environment, trying HOME before USERPROFILE.
 */
#include "gui/panekit/home_directory.h"

#include <cstdlib>

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME")) return home;
    if (const char* profile = std::getenv("USERPROFILE")) return profile;
    return std::string();
}

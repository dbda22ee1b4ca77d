#pragma once
#include <string>

// $HOME, else $USERPROFILE, else empty.
std::string homeDirectory();

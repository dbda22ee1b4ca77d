#pragma once
// What the user is shown of an exception: its what() text, or
// "unexpected error" for anything that is no std::exception.
#include <exception>
#include <string>

std::string exceptionText(const std::exception_ptr& error);

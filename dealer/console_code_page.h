#pragma once
// Saves the console output code page, switches to the one the catalogues
// are written for, and restores the saved page when the guard goes away.
// Linux terminals have no code page: the guard keeps the shape and does
// nothing.
#include <cstdint>

class ConsoleCodePageGuard {
public:
    // Central European code page of the program's users on consoles that have one.
    static constexpr std::uint32_t kProgramCodePage = 1250;

    ConsoleCodePageGuard() : saved(currentCodePage()) { setCodePage(kProgramCodePage); }
    ~ConsoleCodePageGuard() { setCodePage(saved); }
    ConsoleCodePageGuard(const ConsoleCodePageGuard&) = delete;
    ConsoleCodePageGuard& operator=(const ConsoleCodePageGuard&) = delete;

private:
    static std::uint32_t currentCodePage() { return 0; }
    static void setCodePage(std::uint32_t) {}

    std::uint32_t saved;
};

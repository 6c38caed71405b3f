// Captures what is written to std::wcerr while it lives.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace ostrel::filesystem::testing {

// The constructor points std::wcerr at a buffer in memory and the destructor puts the former one
// back, so captures must end in reverse order.
class WideErrorCapture {
public:
    WideErrorCapture() : previous(std::wcerr.rdbuf(captured.rdbuf())) {}
    WideErrorCapture(const WideErrorCapture&) = delete;
    WideErrorCapture& operator=(const WideErrorCapture&) = delete;
    ~WideErrorCapture() { std::wcerr.rdbuf(previous); }

    std::wstring text() const { return captured.str(); }

private:
    // Declared before previous, whose initialiser already uses this buffer.
    std::wostringstream captured;
    std::wstreambuf* previous;
};

} // namespace ostrel::filesystem::testing

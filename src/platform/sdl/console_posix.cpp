#include "console.h"

#include <cstdio>

void leave_own_console() {}

void report_failure(const char* text)
{
    std::fputs(text, stderr);
}

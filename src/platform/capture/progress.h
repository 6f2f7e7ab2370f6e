// A progress bar on standard error, redrawn only when it changes.
#pragma once

#include <cstdint>

void progress_show(std::int64_t done, std::int64_t total);
// Ends the bar's line.
void progress_finish();

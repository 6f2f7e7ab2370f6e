// A progress bar on standard error, redrawn when its percentage changes and
// twice a second in between.
#pragma once

#include <cstdint>

void progress_show(std::int64_t done, std::int64_t total);
// Ends the bar's line.
void progress_finish();

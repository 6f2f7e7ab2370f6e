#include "progress.h"

#include <cstdio>

namespace {

constexpr int bar_width = 40;
int shown_percent = -1;

} // namespace

void progress_show(std::int64_t done, std::int64_t total)
{
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shown_percent)
        return;
    shown_percent = percent;
    char bar[bar_width + 1];
    const int filled = percent * bar_width / 100;
    for (int i = 0; i < bar_width; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[bar_width] = '\0';
    std::fprintf(stderr, "\rintro-capture [%s] %3d%% %lld/%lld frames", bar, percent, static_cast<long long>(done),
                 static_cast<long long>(total));
    std::fflush(stderr);
}

void progress_finish()
{
    if (shown_percent >= 0)
        std::fputc('\n', stderr);
    shown_percent = -1;
}

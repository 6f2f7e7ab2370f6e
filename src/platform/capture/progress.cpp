#include "progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "terminal.h"

namespace {

constexpr int longest_bar = 40;
constexpr int shortest_bar = 10;
constexpr std::string_view name = "intro-capture ";

int shown_percent = -1;
std::size_t shown_length = 0;
// A long capture can stay on one percent for minutes: the count is
// redrawn at least this often all the same.
constexpr std::chrono::milliseconds redraw_interval(500);
std::chrono::steady_clock::time_point shown_at;

// "intro-capture [####......]  42% 294/700 frames" in at most room columns:
// the bar shortened, then the name left out, then the bar, then " frames";
// what is left is cut at room.
std::string progress_line(int percent, std::int64_t done, std::int64_t total, int room)
{
    char counts[64];
    std::snprintf(counts, sizeof counts, "%3d%% %lld/%lld", percent, static_cast<long long>(done),
                  static_cast<long long>(total));
    std::string tail = std::string(counts) + " frames";
    const auto fits = static_cast<std::size_t>(std::max(room, 0));
    std::string line;
    int bar = room - static_cast<int>(tail.size()) - 3; // "[" and "] "
    if (bar - static_cast<int>(name.size()) >= shortest_bar) {
        line = name;
        bar -= static_cast<int>(name.size());
    }
    if (bar >= shortest_bar) {
        bar = std::min(bar, longest_bar);
        const int filled = percent * bar / 100;
        line += '[';
        line.append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(bar - filled), '.');
        line += "] ";
    } else if (tail.size() > fits) {
        tail = counts;
    }
    line += tail;
    line.resize(std::min(line.size(), fits));
    return line;
}

} // namespace

void progress_show(std::int64_t done, std::int64_t total)
{
    const int percent = static_cast<int>(done * 100 / total);
    const auto now = std::chrono::steady_clock::now();
    if (percent == shown_percent && now - shown_at < redraw_interval)
        return;
    shown_percent = percent;
    shown_at = now;
    // One column short of the width: a line that fills the last column makes
    // some terminals, and the Windows console, move to the next line. The
    // width is read each time, as the terminal may be resized.
    const int room = terminal_width(STDERR_FILENO) - 1;
    std::string line = progress_line(percent, done, total, room);
    const std::size_t length = line.size();
    // Blanks over what is left of a longer line before a narrowing.
    line.resize(std::max(length, std::min(shown_length, static_cast<std::size_t>(std::max(room, 0)))), ' ');
    shown_length = length;
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
}

void progress_finish()
{
    if (shown_percent >= 0)
        std::fputc('\n', stderr);
    shown_percent = -1;
    shown_length = 0;
}

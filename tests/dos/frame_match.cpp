#include "frame_match.h"

#include <algorithm>

#include "core/render/render.h"

namespace {

bool row_equal(const std::uint8_t* a, const std::uint8_t* b) { return std::equal(a, a + frame_width, b); }

// Whether row is the later frame's row left of a dword boundary and the
// earlier frame's right of it: DOSBox read it while the copy was in it.
bool row_split(const std::uint8_t* row, const std::uint8_t* later, const std::uint8_t* earlier)
{
    int same_as_later = 0; // length of the common start
    while (same_as_later < frame_width && row[same_as_later] == later[same_as_later])
        ++same_as_later;
    int same_as_earlier = frame_width; // where the common end begins
    while (same_as_earlier > 0 && row[same_as_earlier - 1] == earlier[same_as_earlier - 1])
        --same_as_earlier;
    const int split = (same_as_later / 4) * 4;
    return split > 0 && split < frame_width && split >= same_as_earlier;
}

} // namespace

// A copy can be caught in a row at most once per frame, so a window with more
// rows left over than frames is no match.
void match_recent_frames(const std::uint8_t* shot, const numbered_frames& recent, frame_match& match)
{
    long first = recent.back().first, last = recent.front().first;
    std::vector<int> rows_of(recent.size(), 0);
    std::vector<int> left_over;
    for (int y = 0; y < frame_height; ++y) {
        std::vector<long> frames_of_row;
        for (std::size_t f = 0; f < recent.size(); ++f)
            if (row_equal(shot + y * frame_width, recent[f].second.data() + y * frame_width)) {
                ++rows_of[f];
                frames_of_row.push_back(recent[f].first);
            }
        if (frames_of_row.empty())
            left_over.push_back(y);
        // Rows that several frames share (the black band) say nothing about
        // which frames the picture holds.
        if (frames_of_row.size() == 1) {
            first = std::min(first, frames_of_row[0]);
            last = std::max(last, frames_of_row[0]);
        }
    }
    for (std::size_t f = 0; f < recent.size(); ++f)
        if (rows_of[f] > match.best_rows) {
            match.best_rows = rows_of[f];
            match.best_number = recent[f].first;
            match.best = recent[f].second;
        }
    if (left_over.size() > recent.size())
        return;

    for (int y : left_over) {
        bool matched = false;
        for (std::size_t later = 1; !matched && later < recent.size(); ++later)
            for (std::size_t earlier = 0; !matched && earlier < later; ++earlier)
                if (row_split(shot + y * frame_width, recent[later].second.data() + y * frame_width,
                              recent[earlier].second.data() + y * frame_width)) {
                    matched = true;
                    first = std::min(first, recent[earlier].first);
                    last = std::max(last, recent[later].first);
                }
        if (!matched)
            return;
    }
    match.found = true;
    match.first = first;
    match.last = last;
    match.split_rows = static_cast<int>(left_over.size());
}

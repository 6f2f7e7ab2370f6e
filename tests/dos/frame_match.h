// Whether a screenshot of DOSBox's display is made of rows of consecutive
// frames of the host core. The copy to the display is not synchronised with
// DOSBox's own reading of it, so one picture holds bands of the frames
// presented meanwhile, and a row may be caught in the middle of the copy.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

using frame = std::vector<std::uint8_t>;

// Frames by number, oldest first.
using numbered_frames = std::deque<std::pair<long, frame>>;

struct frame_match {
    bool found = false;
    long first = 0, last = 0; // the frames whose rows make up the capture
    int split_rows = 0;       // rows caught in the middle of the copy
    // The frame, of all the windows tried, that shares most rows with the
    // capture, for the failure pictures.
    int best_rows = -1;
    long best_number = -1;
    frame best;
};

// Tries the window recent against shot: found, with first, last and
// split_rows, if every row of shot is that row of one of the frames or two of
// them joined in the middle of the copy. Keeps match's best frame up to date
// over calls.
void match_recent_frames(const std::uint8_t* shot, const numbered_frames& recent, frame_match& match);

// A platform of the tests' own: it records every call the intro makes and
// plays a scripted keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "model.h"

struct recording {
    std::vector<std::string> calls;    // "mode 13", "palette", "present", "poll", "read", "mode 03"
    std::vector<std::uint8_t> palette; // the levels last loaded
    std::vector<frame> frames;         // every presented frame, in order
    std::deque<int> keyboard;          // characters waiting on the standard input
    int key_at_poll = 0;               // the poll at which the keys below arrive
    std::vector<int> keys;             // what arrives then
};

// Starts a fresh recording whose keys arrive at the given poll (0: before the
// first frame).
recording& start_recording(int key_at_poll, std::vector<int> keys = {'x'});
recording& current_recording();

// Frames presented by every run so far in this process: the scene's phase
// carries over from run to run, so a later run starts at this frame.
long frames_presented_so_far();

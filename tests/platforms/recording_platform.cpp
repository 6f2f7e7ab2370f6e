/*
 * Takes the place of the display and the keyboard: each platform call adds its name to one shared
 * recording, and what it was given is copied there too. A test calls start_recording, runs the
 * code under test, then reads the log through the returned reference. Scripted keys join the
 * keyboard queue during a poll, so key_waiting can turn true without any outside input.
 */
#include "recording_platform.h"

#include <cstdio>

#include "core/platform.h"

static recording log_now;
static long frames_total = 0;
static int polls = 0;

recording& start_recording(int key_at_poll, std::vector<int> keys)
{
    // Every run reuses this one object, so a reference kept from an earlier run now shows the new
    // one.
    log_now = recording{};
    log_now.key_at_poll = key_at_poll;
    log_now.keys = std::move(keys);
    polls = 0;
    return log_now;
}

recording& current_recording() { return log_now; }

long frames_presented_so_far() { return frames_total; }

void set_display_mode(std::uint8_t mode)
{
    char name[16];
    std::snprintf(name, sizeof name, "mode %02x", mode);
    log_now.calls.push_back(name);
}

void load_palette(const std::uint8_t* levels)
{
    log_now.calls.push_back("palette");
    log_now.palette.assign(levels, levels + 768);
}

void present_frame(const std::uint8_t* frame_bytes)
{
    log_now.calls.push_back("present");
    log_now.frames.emplace_back(frame_bytes, frame_bytes + 64000);
    ++frames_total;
}

bool key_waiting()
{
    log_now.calls.push_back("poll");
    // Polls count from 0 and the counter moves on every call, so the keys arrive once: with
    // key_at_poll 2 the third poll queues them and already reports them.
    if (polls++ == log_now.key_at_poll)
        log_now.keyboard.insert(log_now.keyboard.end(), log_now.keys.begin(), log_now.keys.end());
    return !log_now.keyboard.empty();
}

void read_key()
{
    log_now.calls.push_back("read");
    // Like the PC's service, waiting for a character is not something a test
    // can do: reading an empty keyboard is recorded as a fault.
    if (log_now.keyboard.empty())
        log_now.calls.push_back("read from an empty keyboard");
    else
        log_now.keyboard.pop_front();
}

// The platform of intro-capture (capture_platform.h): the presented frames
// go to a writer (writers/capture_writers.h) instead of a screen.
//   set_display_mode  0x13 opens the output; 0x03 finishes it, or removes it
//                     after a failure
//   load_palette      the levels become RGB bytes for the writers
//   present_frame     runs through --skip, then hands each frame to the writer
//   key_waiting       true once every frame is written, or on a failure
//   read_key          takes nothing: there is no keyboard
//   rom_font          the program's font (host/rom_font.cpp)
#include "capture_platform.h"

#include <cstring>

#include "core/platform.h"
#include "host/palette.h"
#include "progress.h"
#include "writers/capture_writers.h"

namespace {

// What the platform keeps from call to call.
struct capture_state {
    capture_options settings;
    bool progress_wanted = false;
    const capture_writer* writer = nullptr;

    bool started = false; // the intro asked for the display
    bool opened = false;
    int failure = 0; // errno value of the first failure
    std::string failed_path;
    std::int64_t presented = 0;
    std::int64_t written = 0;

    std::uint8_t colours[768]; // the palette loaded last, from palette_to_rgb24
};

capture_state state;

// Keeps the first failure, for the writer's file that it concerns.
void check(int error)
{
    if (error != 0 && state.failure == 0) {
        state.failure = error;
        state.failed_path = state.writer->file_path();
    }
}

void finish_output()
{
    if (!state.opened)
        return;
    state.opened = false;
    if (state.failure == 0)
        check(state.writer->finish());
    if (state.failure != 0)
        state.writer->abandon();
}

} // namespace

void capture_configure(const capture_options& options, bool show_progress)
{
    state.settings = options;
    state.progress_wanted = show_progress;
    state.writer = &capture_writer_for(options.format);
}

capture_outcome capture_result()
{
    capture_outcome outcome;
    if (!state.started) {
        // run_intro() returns without touching the display only when it
        // cannot allocate its frame buffer.
        outcome.status = 1;
        outcome.message = "not enough memory for the frame buffer";
    } else if (state.failure != 0) {
        outcome.status = 1;
        outcome.message = state.writer->failure_message();
        if (outcome.message.empty())
            outcome.message = "cannot write " +
                              (state.failed_path == "-" ? std::string("standard output") : state.failed_path) + ": " +
                              std::strerror(state.failure);
    }
    return outcome;
}

void set_display_mode(std::uint8_t mode)
{
    if (mode == graphics_mode) {
        state.started = true;
        check(state.writer->open(state.settings));
        state.opened = state.failure == 0;
    } else if (mode == text_mode) {
        if (state.progress_wanted)
            progress_finish();
        finish_output();
    }
}

void load_palette(const std::uint8_t* levels) { palette_to_rgb24(levels, state.colours); }

void present_frame(const std::uint8_t* frame)
{
    if (state.presented++ >= state.settings.skip && state.failure == 0) {
        check(state.writer->write_frame(frame, state.written, state.colours));
        ++state.written;
    }
    if (state.progress_wanted)
        progress_show(state.presented, state.settings.skip + state.settings.frames);
}

bool key_waiting() { return state.failure != 0 || state.written >= state.settings.frames; }

void read_key() {}

#include "capture.h"

#include <cstring>

#include "capture_writers.h"
#include "palette.h"
#include "platform.h"
#include "progress.h"

namespace {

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

// Keeps the first failure, for the writer's file that it concerns.
void check(int error)
{
    if (error != 0 && failure == 0) {
        failure = error;
        failed_path = writer->file_path();
    }
}

void finish_output()
{
    if (!opened)
        return;
    opened = false;
    if (failure == 0)
        check(writer->finish());
    if (failure != 0)
        writer->abandon();
}

} // namespace

void capture_configure(const capture_options& options, bool show_progress)
{
    settings = options;
    progress_wanted = show_progress;
    writer = &capture_writer_for(options.format);
}

capture_outcome capture_result()
{
    capture_outcome outcome;
    if (!started) {
        // run_intro() returns without touching the display only when it
        // cannot allocate its frame buffer.
        outcome.status = 1;
        outcome.message = "not enough memory for the frame buffer";
    } else if (failure != 0) {
        outcome.status = 1;
        outcome.message = writer->failure_message();
        if (outcome.message.empty())
            outcome.message = "cannot write " + (failed_path == "-" ? std::string("standard output") : failed_path) + ": " +
                          std::strerror(failure);
    }
    return outcome;
}

void set_display_mode(std::uint8_t mode)
{
    if (mode == graphics_mode) {
        started = true;
        check(writer->open(settings));
        opened = failure == 0;
    } else if (mode == text_mode) {
        if (progress_wanted)
            progress_finish();
        finish_output();
    }
}

void load_palette(const std::uint8_t* levels) { palette_to_rgb24(levels, colours); }

void present_frame(const std::uint8_t* frame)
{
    if (presented++ >= settings.skip && failure == 0) {
        check(writer->write_frame(frame, written, colours));
        ++written;
    }
    if (progress_wanted)
        progress_show(presented, settings.skip + settings.frames);
}

bool key_waiting() { return failure != 0 || written >= settings.frames; }

void read_key() {}

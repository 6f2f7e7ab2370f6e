#include "capture.h"

#include <cstring>

#include "capture_writers.h"
#include "palette.h"
#include "platform.h"
#include "progress.h"

namespace {

capture_options settings;
bool progress_wanted = false;

bool opened = false;
bool finished = false;
int failure = 0;          // errno value of the first failure
std::string failed_path;
std::int64_t presented = 0;
std::int64_t written = 0;

std::uint8_t levels[768];
std::uint8_t rgb_table[768];

gif_capture gif;
png_capture png;
raw_capture raw;

void fail(int error, const std::string& path)
{
    if (failure == 0) {
        failure = error;
        failed_path = path;
    }
}

void open_output()
{
    int error = 0;
    switch (settings.format) {
    case capture_format::gif: error = gif_open(gif, settings.path, settings.frames, settings.scale); break;
    case capture_format::png: error = png_open(png, settings.path, settings.frames, settings.scale); break;
    case capture_format::raw: error = raw_open(raw, settings.path, settings.scale); break;
    }
    if (error != 0)
        fail(error, settings.format == capture_format::png ? png.failed_path : settings.path);
    else
        opened = true;
}

void write_frame(const std::uint8_t* frame)
{
    int error = 0;
    switch (settings.format) {
    case capture_format::gif: error = gif_frame(gif, frame, written, levels); break;
    case capture_format::png: error = png_frame(png, frame, written, levels); break;
    case capture_format::raw: error = raw_frame(raw, frame, rgb_table); break;
    }
    if (error != 0)
        fail(error, settings.format == capture_format::png ? png.failed_path : settings.path);
}

void finish_output()
{
    if (!opened)
        return;
    opened = false;
    if (failure != 0) {
        switch (settings.format) {
        case capture_format::gif: gif_abandon(gif); break;
        case capture_format::png: png_abandon(png); break;
        case capture_format::raw: raw_abandon(raw); break;
        }
        return;
    }
    int error = 0;
    switch (settings.format) {
    case capture_format::gif: error = gif_finish(gif); break;
    case capture_format::png: png_abandon(png); break; // every frame's file is complete already
    case capture_format::raw: error = raw_finish(raw); break;
    }
    if (error != 0)
        fail(error, settings.path);
    finished = true;
}

} // namespace

void capture_configure(const capture_options& options, bool show_progress)
{
    settings = options;
    progress_wanted = show_progress;
}

capture_outcome capture_result()
{
    capture_outcome outcome;
    if (failure != 0) {
        outcome.status = 1;
        outcome.message = "cannot write " + (failed_path == "-" ? std::string("standard output") : failed_path) + ": " +
                          std::strerror(failure);
        outcome.show_usage = written == 0 && presented == 0;
    } else if (!finished) {
        outcome.status = 1;
        outcome.message = "not enough memory for the frame buffer";
    }
    return outcome;
}

void set_display_mode(std::uint8_t mode)
{
    if (mode == graphics_mode)
        open_output();
    else if (mode == text_mode) {
        if (progress_wanted)
            progress_finish();
        finish_output();
    }
}

void load_palette(const std::uint8_t* new_levels)
{
    std::memcpy(levels, new_levels, sizeof levels);
    palette_to_rgb24(levels, rgb_table);
}

void present_frame(const std::uint8_t* frame)
{
    if (presented++ >= settings.skip && failure == 0) {
        write_frame(frame);
        ++written;
    }
    if (progress_wanted)
        progress_show(presented, settings.skip + settings.frames);
}

bool key_waiting() { return failure != 0 || written >= settings.frames; }

void read_key() {}

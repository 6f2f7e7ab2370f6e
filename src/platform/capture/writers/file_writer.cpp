// The writers whose whole output is one stream of frames in one file: raw
// RGB and y4m. Only the stream differs (frame_stream.h).
#include "capture_writers.h"
#include "frame_stream.h"
#include "output_file.h"

namespace {

output_file file;
const frame_stream* stream = nullptr;

int open_stream(const frame_stream& chosen, const capture_options& options)
{
    stream = &chosen;
    if (const int error = output_open(file, options.path))
        return error;
    stream->start(file, options.scale);
    return file.error;
}

int write_frame(const std::uint8_t* frame, std::int64_t, const std::uint8_t* table)
{
    stream->write_frame(file, frame, table);
    return file.error;
}

int finish() { return output_commit(file); }

void abandon() { output_abandon(file); }

const std::string& file_path() { return file.path; }

int open_raw(const capture_options& options) { return open_stream(rgb_stream, options); }

int open_y4m(const capture_options& options) { return open_stream(y4m_stream, options); }

} // namespace

const capture_writer raw_writer = {open_raw, write_frame, finish, abandon, file_path, no_failure_message};
const capture_writer y4m_writer = {open_y4m, write_frame, finish, abandon, file_path, no_failure_message};

// Video through the ffmpeg program: the frames go to its standard input, as
// a y4m stream (the one conversion to Y'CbCr is ours) or, for lossless
// video, as raw RGB; ffmpeg writes the temporary file by its name, or a
// device, pipe or standard output in place. Running ffmpeg, rather than
// linking its libraries, keeps their licence and their dependencies out of
// intro-capture, and costs no speed: encoding is nearly all the work.
#include <cerrno>
#include <cstring>
#include <vector>

#include "capture_writers.h"
#include "core/platform.h"
#include "encoder_process.h"
#include "frame_rate.h"
#include "frame_stream.h"
#include "output_file.h"
#include "repeat_pixels.h"

namespace {

struct video_capture {
    capture_options options;
    output_file file;       // what ffmpeg writes; never written here
    output_file to_encoder; // the pipe to ffmpeg's standard input
    encoder_process encoder;
    const frame_stream* stream = nullptr; // y4m, or raw RGB for lossless video
    std::string message;                  // why it failed, when ffmpeg is the reason
};

video_capture capture;

// The program's name as given, made one line.
std::string program_name()
{
    std::string name = capture.options.ffmpeg;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return name;
}

std::string picture_size(const capture_options& options)
{
    return std::to_string(output_width(options.scale)) + "x" + std::to_string(output_height(options.scale));
}

// seekable: ffmpeg writes a file by its name, and may go back in it.
std::vector<std::string> ffmpeg_arguments(const capture_options& options, const std::string& target, bool seekable)
{
    std::vector<std::string> a = {"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    const std::string rate = std::to_string(frame_rate_numerator) + "/" + std::to_string(frame_rate_denominator);
    if (options.format == capture_format::mkv)
        a.insert(a.end(), {"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", picture_size(options),
                           "-framerate", rate, "-i", "pipe:0"});
    else
        a.insert(a.end(), {"-f", "yuv4mpegpipe", "-i", "pipe:0"});
    // Browsers play 4:2:0 only; the tags say how the y4m stream was made.
    const std::vector<std::string> bt709 = {"-pix_fmt", "yuv420p",    "-colorspace", "bt709",        "-color_primaries",
                                            "bt709",    "-color_trc", "bt709",       "-color_range", "tv"};
    switch (options.format) {
    case capture_format::mp4:
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "12"});
        a.insert(a.end(), bt709.begin(), bt709.end());
        // The index at the front, so that a browser starts playing at once;
        // where ffmpeg cannot go back, fragments that carry their own.
        a.insert(a.end(),
                 {"-movflags", seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", "-f", "mp4"});
        break;
    case capture_format::webm:
        a.insert(a.end(), {"-c:v", "libvpx-vp9", "-crf", "20", "-b:v", "0", "-deadline", "good", "-cpu-used", "4",
                           "-row-mt", "1"});
        a.insert(a.end(), bt709.begin(), bt709.end());
        a.insert(a.end(), {"-f", "webm"});
        break;
    default:
        // RGB kept as it is: FFV1 is lossless, bgr0 the RGB form it takes.
        a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-slices", "4", "-pix_fmt", "bgr0", "-f", "matroska"});
        break;
    }
    a.push_back(target);
    return a;
}

// After ffmpeg has ended: the message for how, "" when all is well.
std::string ending_message(int status, const std::string& line, bool stopped_reading)
{
    std::string how;
    if (status > 0)
        how = " failed with status " + std::to_string(status);
    else if (status < 0)
        how = " was ended by signal " + std::to_string(-status);
    else if (stopped_reading)
        how = " ended before the last frame";
    else
        return {};
    std::string message = program_name() + how;
    if (!line.empty()) {
        message += ": ";
        for (const char c : line)
            message += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    return message;
}

int fail_with(std::string message)
{
    capture.message = std::move(message);
    return EIO;
}

int video_open(const capture_options& options)
{
    capture.options = options;
    capture.message.clear();
    if (const int error = output_open(capture.file, options.path))
        return error;
    const bool by_name = !capture.file.temp_path.empty();
    const std::vector<std::string> arguments =
        ffmpeg_arguments(options, by_name ? capture.file.temp_path : "pipe:1", by_name);
    if (const int error = encoder_start(capture.encoder, options.ffmpeg, arguments, by_name ? -1 : capture.file.fd)) {
        output_abandon(capture.file);
        if (error == ENOSYS)
            return fail_with("this build cannot run ffmpeg itself: write --format y4m and pipe it into ffmpeg");
        std::string message = "cannot run " + program_name() + ": " + std::strerror(error);
        if (error == ENOENT)
            message += " (install ffmpeg, or name it with --ffmpeg PATH)";
        return fail_with(std::move(message));
    }
    capture.to_encoder = output_file{};
    capture.to_encoder.fd = capture.encoder.input;
    capture.to_encoder.path = options.ffmpeg;
    capture.encoder.input = -1;
    capture.stream = options.format == capture_format::mkv ? &rgb_stream : &y4m_stream;
    capture.stream->start(capture.to_encoder, options.scale);
    return 0;
}

// A write that fails because ffmpeg has gone says why it went.
int encoder_gone(int error)
{
    if (error != EPIPE)
        return error;
    output_abandon(capture.to_encoder);
    std::string line;
    const int status = encoder_wait(capture.encoder, line);
    return fail_with(ending_message(status, line, true));
}

int video_frame(const std::uint8_t* frame, std::int64_t, const std::uint8_t* table)
{
    capture.stream->write_frame(capture.to_encoder, frame, table);
    return encoder_gone(capture.to_encoder.error);
}

int video_finish()
{
    // Closing the pipe is the end of the input: ffmpeg completes the file.
    const int error = output_commit(capture.to_encoder);
    std::string line;
    const int status = encoder_wait(capture.encoder, line);
    if (std::string message = ending_message(status, line, false); !message.empty()) {
        output_abandon(capture.file);
        return fail_with(std::move(message));
    }
    if (error != 0) {
        output_abandon(capture.file);
        return error == EPIPE ? fail_with(ending_message(0, line, true)) : error;
    }
    return output_commit(capture.file);
}

void video_abandon()
{
    output_abandon(capture.to_encoder);
    encoder_stop(capture.encoder);
    output_abandon(capture.file);
}

const std::string& video_file_path() { return capture.file.path; }

std::string video_failure_message() { return capture.message; }

} // namespace

const capture_writer video_writer = {video_open,    video_frame,     video_finish,
                                     video_abandon, video_file_path, video_failure_message};

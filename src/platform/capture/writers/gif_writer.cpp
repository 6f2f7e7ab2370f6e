#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "capture_writers.h"
#include "core/platform.h"
#include "gif_delay.h"
#include "output_file.h"
#include "repeat_pixels.h"

namespace {

struct gif_capture {
    output_file file;
    GifFileType* gif = nullptr;
    std::int64_t frames_total = 0;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> row;   // one row of the output
    std::uint8_t entry_of[256] = {}; // each palette index's entry in the GIF's colour table
    std::uint8_t frame[frame_size];  // the kept frame in entries of the table
    std::uint8_t shown[frame_size];  // the picture after the kept frame before it
    std::uint8_t part[frame_size];   // the rectangle of this frame that is written
};

gif_capture capture;

int write_to_file(GifFileType* gif, const GifByteType* bytes, int size)
{
    auto* file = static_cast<output_file*>(gif->UserData);
    output_write(*file, bytes, static_cast<std::size_t>(size));
    return file->error == 0 ? size : 0;
}

int failure(int gif_error)
{
    if (capture.file.error != 0)
        return capture.file.error;
    return gif_error == E_GIF_ERR_NOT_ENOUGH_MEM ? ENOMEM : EIO;
}

// Screen, global colour table and the application extension that makes
// browsers loop the animation for ever. The table holds each colour of the
// palette once: the ramp palette has 64, each four times, so a pixel takes 6
// bits instead of 8 and LZW's codes are shorter.
int write_header(const std::uint8_t* table)
{
    GifColorType colours[256];
    int count = 0;
    for (int i = 0; i < 256; ++i) {
        const GifColorType colour = {table[3 * i], table[3 * i + 1], table[3 * i + 2]};
        int entry = 0;
        while (entry < count && std::memcmp(&colours[entry], &colour, sizeof colour) != 0)
            ++entry;
        if (entry == count)
            colours[count++] = colour;
        capture.entry_of[i] = static_cast<std::uint8_t>(entry);
    }
    int bits = 1;
    while (bits < 8 && (1 << bits) < count)
        ++bits;
    for (int entry = count; entry < 1 << bits; ++entry)
        colours[entry] = {0, 0, 0};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours);
    if (map == nullptr)
        return ENOMEM;
    GifFileType* gif = capture.gif;
    EGifSetGifVersion(gif, true);
    const int put = EGifPutScreenDesc(gif, output_width(capture.scale), output_height(capture.scale), bits, 0, map);
    GifFreeMapObject(map);
    if (put != GIF_OK)
        return failure(gif->Error);

    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop_for_ever[] = {1, 0, 0}; // sub-block 1: loop count 0
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof application, application) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof loop_for_ever, loop_for_ever) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK)
        return failure(gif->Error);
    return 0;
}

// A kept frame is written as the rectangle around what changed since the
// one before, over which it is drawn (DISPOSE_DO_NOT). Nothing inside it is
// made transparent: the intro's frames take every one of the 64 colours, so
// that no entry is free for it, and where one is, or a 65th entry makes
// room for it in 7-bit codes, the GIF only grows.
struct gif_rectangle {
    int left = 0, top = 0, width = frame_width, height = frame_height;
};

// What of frame differs from shown, into part (width x height pixels).
gif_rectangle changed_part(const std::uint8_t* shown, const std::uint8_t* frame, std::uint8_t* part)
{
    int left = frame_width, right = -1, top = frame_height, bottom = -1;
    for (int y = 0; y < frame_height; ++y) {
        const std::uint8_t* a = shown + y * frame_width;
        const std::uint8_t* b = frame + y * frame_width;
        int x = 0;
        while (x < frame_width && a[x] == b[x])
            ++x;
        if (x == frame_width)
            continue;
        int last = frame_width - 1;
        while (a[last] == b[last])
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0) { // nothing changed: one pixel as it was
        part[0] = frame[0];
        return {0, 0, 1, 1};
    }
    const gif_rectangle r = {left, top, right - left + 1, bottom - top + 1};
    for (int y = 0; y < r.height; ++y)
        std::memcpy(part + y * r.width, frame + (top + y) * frame_width + left, static_cast<std::size_t>(r.width));
    return r;
}

int gif_open(const capture_options& options)
{
    capture.frames_total = options.frames;
    capture.scale = options.scale;
    capture.row.resize(static_cast<std::size_t>(frame_width * options.scale.across));
    if (const int error = output_open(capture.file, options.path))
        return error;
    int gif_error = 0;
    capture.gif = EGifOpen(&capture.file, write_to_file, &gif_error);
    if (capture.gif == nullptr) {
        output_abandon(capture.file);
        return gif_error == E_GIF_ERR_NOT_ENOUGH_MEM ? ENOMEM : EIO;
    }
    return 0;
}

int gif_frame(const std::uint8_t* frame, std::int64_t written, const std::uint8_t* table)
{
    if (written % 2 != 0)
        return 0;
    if (written == 0)
        if (const int error = write_header(table))
            return error;

    for (int i = 0; i < frame_size; ++i)
        capture.frame[i] = capture.entry_of[frame[i]];
    gif_rectangle part;
    if (written == 0)
        std::memcpy(capture.part, capture.frame, frame_size);
    else
        part = changed_part(capture.shown, capture.frame, capture.part);
    std::memcpy(capture.shown, capture.frame, frame_size);

    GifFileType* gif = capture.gif;
    GraphicsControlBlock control = {DISPOSE_DO_NOT, false, gif_delay(written / 2, capture.frames_total),
                                    NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const size_t extension_size = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_size), extension) != GIF_OK)
        return failure(gif->Error);

    const capture_scale scale = capture.scale;
    const int out_width = part.width * scale.across;
    const int top = output_row(scale, part.top);
    if (EGifPutImageDesc(gif, part.left * scale.across, top, out_width, output_row(scale, part.top + part.height) - top,
                         false, nullptr) != GIF_OK)
        return failure(gif->Error);
    for (int y = 0; y < part.height; ++y) {
        repeat_pixels(capture.part + y * part.width, part.width, 1, scale.across, capture.row.data());
        for (int r = output_row(scale, part.top + y); r < output_row(scale, part.top + y + 1); ++r)
            if (EGifPutLine(gif, capture.row.data(), out_width) != GIF_OK)
                return failure(gif->Error);
    }
    return 0;
}

int gif_finish()
{
    int gif_error = 0;
    const int closed = EGifCloseFile(capture.gif, &gif_error);
    capture.gif = nullptr;
    if (closed != GIF_OK) {
        const int error = failure(gif_error);
        output_abandon(capture.file);
        return error;
    }
    return output_commit(capture.file);
}

void gif_abandon()
{
    if (capture.gif != nullptr) {
        int ignored = 0;
        EGifCloseFile(capture.gif, &ignored);
        capture.gif = nullptr;
    }
    output_abandon(capture.file);
}

const std::string& gif_file_path() { return capture.file.path; }

} // namespace

const capture_writer gif_writer = {gif_open, gif_frame, gif_finish, gif_abandon, gif_file_path, no_failure_message};

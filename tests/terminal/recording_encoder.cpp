// The tests' encoder, linked into intro-term in place of chafa's: each
// frame it is given goes to the file INTRO_TERM_FRAMES names, as the frame's
// number (8 bytes, little-endian) and its 64,000 indices, after the palette
// (768 bytes of red, green and blue) it came with first. The terminal is
// sent one cell a frame, so that the run is paced as the real one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "picture_encoder.h"

namespace {

std::FILE* frames_file = nullptr;
bool palette_written = false;

} // namespace

void encoder_prepare(picture_form, const picture_place&)
{
    if (frames_file == nullptr) {
        const char* path = std::getenv("INTRO_TERM_FRAMES");
        if (path == nullptr || (frames_file = std::fopen(path, "wb")) == nullptr) {
            std::perror("recording encoder: INTRO_TERM_FRAMES");
            std::abort();
        }
    }
}

void encode_picture(const std::uint8_t* frame, const std::uint8_t* rgb, std::int64_t frame_number, std::string& out)
{
    if (!palette_written) {
        std::fwrite(rgb, 1, 768, frames_file);
        palette_written = true;
    }
    std::uint8_t number[8];
    for (int i = 0; i < 8; ++i)
        number[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(frame_number) >> (8 * i));
    std::fwrite(number, 1, sizeof number, frames_file);
    std::fwrite(frame, 1, frame_size, frames_file);
    std::fflush(frames_file);
    out += "\x1b[H#";
}

const char* encoder_leaving_text(picture_form) { return ""; }

// What the capture's files hold, read back through giflib and libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct gif_contents {
    bool ok = false;
    std::string error;
    std::string version; // the signature, "GIF89a"
    int width = 0, height = 0;
    std::vector<std::uint8_t> palette; // red, green, blue per entry of the global table
    bool loops_for_ever = false;       // an application extension "NETSCAPE2.0" with loop count 0
    struct image {
        int left, top, width, height;
        bool has_local_palette;
        int delay;       // hundredths of a second
        int transparent; // -1 for none
        int disposal;    // DISPOSE_DO_NOT and the like; -1 without a control block
        std::vector<std::uint8_t> pixels;
    };
    std::vector<image> images;
};

gif_contents read_gif(const std::string& path);

// The pictures a viewer shows, image after image drawn over the screen as
// each one's disposal says, red, green and blue per pixel; empty, with a
// message in error, for what a viewer cannot show (an image outside the
// screen, a disposal other than none or "do not dispose").
std::vector<std::vector<std::uint8_t>> coalesced_gif(const gif_contents& gif, std::string& error);

// A GIF as intro-capture wrote it before it wrote only what changed: every
// image whole, in 8-bit entries of a 256-colour table, with the same
// control blocks and loop. For comparing sizes.
bool write_whole_frame_gif(const std::string& path, const gif_contents& like,
                           const std::vector<std::vector<std::uint8_t>>& indices);

struct png_contents {
    bool ok = false;
    std::uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = -1, interlace = -1;
    std::vector<std::uint8_t> palette; // red, green, blue per entry
    bool has_phys = false;
    std::uint32_t phys_x = 0, phys_y = 0;
    int phys_unit = -1;
    std::vector<std::uint8_t> pixels; // one index per pixel
};

png_contents read_png(const std::string& path);

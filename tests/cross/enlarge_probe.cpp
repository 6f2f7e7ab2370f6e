// Writes the enlargement of one fixed 320x200 picture at each of a set of
// screen sizes up to 3840x2160 to a file: every output row with the bytes
// past its end up to the pitch, which the enlargement must leave as they
// were. Built natively and in the cross builds; their tests compare the two
// files byte for byte.
//
//   enlarge_probe FILE
#include <cstdint>
#include <cstdio>
#include <vector>

#include "enlarge.h"

namespace {

struct screen_size {
    int width, height;
};

// Whole multiples, the common screens, and odd sizes on which the blended
// columns and rows fall everywhere.
constexpr screen_size sizes[] = {
    {320, 200},  {321, 201},   {640, 400},   {479, 301},   {800, 600},   {1024, 768},  {1280, 720},
    {1366, 768}, {1280, 1024}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3440, 1440}, {3840, 2160},
};
constexpr int pitch_slack = 36; // bytes past each row, not a multiple of a vector's width

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: enlarge_probe FILE\n", stderr);
        return 2;
    }
    // Every pixel a different colour from a xorshift stream, its top byte
    // too, which the output must not carry over.
    std::vector<std::uint32_t> pixels(320 * 200);
    std::uint32_t state = 0x2545f491u;
    for (std::uint32_t& pixel : pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        pixel = state;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    enlargement plan;
    for (const screen_size size : sizes) {
        plan_enlargement(plan, size.width, size.height);
        const int pitch = size.width * 4 + pitch_slack;
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(size.height),
                                          0x5a);
        enlarge(plan, pixels.data(), picture.data(), pitch);
        if (std::fwrite(picture.data(), 1, picture.size(), out) != picture.size()) {
            std::perror(argv[1]);
            return 1;
        }
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

/*
 * Deflates the RGB pixels, turns the result into base64 and wraps it in as many terminal commands
 * as the chunk limit calls for. The output string is not touched until zlib has succeeded, so a
 * failure leaves it as it was.
 */
#include "kitty_image.h"

#include <vector>

#include <zlib.h>

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_base64(const std::uint8_t* bytes, std::size_t count, std::string& out)
{
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += base64_digits[group >> shift & 63];
    }
    // One or two bytes left over are filled up with zero bits and '=': a lone 0xFF makes the group
    // 0xFF0000, digits 63 and 48, written "/w==".
    if (i < count) {
        const std::uint32_t group =
            static_cast<std::uint32_t>(bytes[i] << 16 | (i + 1 < count ? bytes[i + 1] << 8 : 0));
        out += base64_digits[group >> 18 & 63];
        out += base64_digits[group >> 12 & 63];
        out += i + 1 < count ? base64_digits[group >> 6 & 63] : '=';
        out += '=';
    }
}

// The protocol's limit for one command's payload, in base64 digits.
constexpr std::size_t chunk_digits = 4096;

} // namespace

bool append_kitty_image(const std::uint8_t* rgb, int width, int height, int columns, int rows, std::string& out)
{
    static std::vector<std::uint8_t> deflated;
    const uLong size = static_cast<uLong>(width) * static_cast<uLong>(height) * 3;
    uLongf deflated_size = compressBound(size);
    deflated.resize(deflated_size);
    // deflated_size goes in as the buffer's room and comes back as the bytes written, so only
    // those are encoded.
    if (compress2(deflated.data(), &deflated_size, rgb, size, Z_BEST_SPEED) != Z_OK)
        return false;

    std::string payload;
    append_base64(deflated.data(), deflated_size, payload);
    // Image 1, placement 1: each frame replaces the one before. q=2: no
    // answers; C=1: the cursor stays.
    out += "\x1b_Ga=T,f=24,o=z,i=1,p=1,q=2,C=1,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
           ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows);
    // 10000 digits go as 4096, 4096 and 1808, with m=1, 1 and 0. Only the first command carries
    // the image's keys. The limit is a multiple of 4, so no group of digits is split.
    for (std::size_t start = 0; start < payload.size() || start == 0; start += chunk_digits) {
        const bool last = start + chunk_digits >= payload.size();
        if (start > 0)
            out += "\x1b_Gq=2";
        out += last ? ",m=0;" : ",m=1;";
        out.append(payload, start, chunk_digits);
        out += "\x1b\\";
        if (last)
            break;
    }
    return true;
}

// Arbitrary calls of the drawing routines into a frame with guard bytes on
// both sides, each checked against the straightforward model: after every
// call the guards are intact and the frame equals the model's. The model only
// ever writes the call's colour, so equality also means nothing else was
// written.
//
// The checks are whole-buffer memcmp calls and the buffers are static and
// reset with memset: libFuzzer instruments neither byte by byte, where a
// loop over the 64,000 bytes would take a coverage counter and a compare
// hook on every step, a hundred times the cost of the call it checks.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model.h"
#include "render.h"

namespace {

constexpr std::size_t guard = 4096;
constexpr std::uint8_t guard_byte = 0xA5;

struct reader {
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    std::int32_t word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return static_cast<std::int32_t>(v);
    }
};

void require(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr auto intact_guard = [] {
    std::array<std::uint8_t, guard> bytes{};
    bytes.fill(guard_byte);
    return bytes;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reader in{data, size};
    static std::uint8_t guarded[guard + 64000 + guard];
    std::memset(guarded, guard_byte, sizeof guarded);
    std::uint8_t* buffer = guarded + guard;
    static frame model(64000);
    const std::uint8_t fill = in.byte();
    std::memset(buffer, fill, 64000);
    std::memset(model.data(), fill, 64000);

    std::string text;
    while (in.size > 0) {
        const int op = in.byte() % 5;
        const std::int32_t x = in.word(), y = in.word(), value = in.word();
        const auto code = static_cast<std::uint8_t>(value >> 8);
        const auto colour = static_cast<std::uint8_t>(value);
        const auto x16 = static_cast<std::int16_t>(x), y16 = static_cast<std::int16_t>(y);
        text.clear();
        if (op >= 3) {
            const int length = in.byte() % 48;
            for (int i = 0; i < length; ++i)
                text.push_back(static_cast<char>(in.byte()));
        }

        switch (op) {
        case 0:
            put_pixel(buffer, x16, y16, colour);
            model_pixel(model, x16, y16, colour);
            break;
        case 1:
            draw_glyph(buffer, code, x16, y16, colour);
            model_text(model, std::string(1, static_cast<char>(code)), x16, y16, colour, false);
            break;
        case 2:
            draw_glyph_double(buffer, code, x16, y16, colour);
            model_text(model, std::string(1, static_cast<char>(code)), x16, y16, colour, true);
            break;
        default:
            // The routines stop at the first zero byte, as the model must.
            (op == 3 ? draw_text : draw_text_double)(buffer, text.c_str(), x, y, value);
            model_text(model, text.substr(0, std::strlen(text.c_str())), x, y, value, op == 4);
            break;
        }

        require(std::memcmp(guarded, intact_guard.data(), guard) == 0);
        require(std::memcmp(buffer + 64000, intact_guard.data(), guard) == 0);
        require(std::memcmp(buffer, model.data(), 64000) == 0);
    }
    return 0;
}

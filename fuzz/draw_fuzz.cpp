// Arbitrary calls of the drawing routines into a frame with guard bytes on
// both sides, each checked against the straightforward model: nothing is
// written outside the 64,000 bytes, nothing but the given colour is written,
// and the frame equals the model's after every call.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reader in{data, size};
    static std::uint8_t guarded[guard + 64000 + guard];
    std::memset(guarded, guard_byte, sizeof guarded);
    std::uint8_t* buffer = guarded + guard;
    std::memset(buffer, in.byte(), 64000);
    frame model(buffer, buffer + 64000);
    frame before = model;

    while (in.size > 0) {
        const int op = in.byte() % 5;
        const std::int32_t x = in.word(), y = in.word(), value = in.word();
        const auto code = static_cast<std::uint8_t>(value >> 8);
        const auto colour = static_cast<std::uint8_t>(value);
        const auto x16 = static_cast<std::int16_t>(x), y16 = static_cast<std::int16_t>(y);
        std::string text;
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

        for (std::size_t i = 0; i < guard; ++i)
            require(guarded[i] == guard_byte && guarded[guard + 64000 + i] == guard_byte);
        for (std::size_t i = 0; i < 64000; ++i)
            require(buffer[i] == before[i] || buffer[i] == colour);
        require(std::memcmp(buffer, model.data(), 64000) == 0);
        before = model;
    }
    return 0;
}

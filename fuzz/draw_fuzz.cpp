// Arbitrary calls of the drawing routines into a frame with guard bytes on
// both sides, each checked against the straightforward model: after every
// call the guards are intact and the frame equals the model's. The model only
// ever writes the call's colour, so equality also means nothing else was
// written. The frames are static and the checks whole-buffer memcmp calls
// (fuzz_support.h), so a check costs about as much as the call it checks.
#include <cstring>
#include <string>

#include "core/render/render.h"
#include "fuzz_support.h"
#include "model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr const char* routines[] = {"put_pixel", "draw_glyph", "draw_glyph_double", "draw_text",
                                               "draw_text_double"};
    fuzz_input in{data, size};
    static guarded_frame guarded;
    std::uint8_t* buffer = guard_frame(guarded);
    static frame model(64000);
    const std::uint8_t fill = in.byte();
    std::memset(buffer, fill, 64000);
    std::memset(model.data(), fill, 64000);

    std::string text;
    while (in.size > 0) {
        const int op = in.byte() % 5;
        const auto x = static_cast<std::int32_t>(in.number(4)), y = static_cast<std::int32_t>(in.number(4));
        const auto value = static_cast<std::int32_t>(in.number(4));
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

        require(guards_intact(guarded), routines[op], "wrote outside the frame");
        require(std::memcmp(buffer, model.data(), 64000) == 0, routines[op], "frame differs from the model's");
    }
    return 0;
}

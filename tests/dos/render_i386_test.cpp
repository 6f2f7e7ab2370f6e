// The renderer as the DOS module is compiled (its flags: 32-bit code for a
// 386, the SWAR form's assembly, the text drawn bit by bit), run on the host
// as a 32-bit program with the program's font:
//  - each filter form follows the plain form, compiled alike, pass by pass for
//    3,000 passes from the GoogleTest suite's starts, and writes nothing
//    outside the frame;
//  - text at single and double size, inside the frame, across each edge and
//    wrapped, sets the pixels that put_pixel sets for each set bit.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/render/render.h"
#include "core/render/smear_decay_form_table.h"
#include "filter_starts.h"
#include "platform/dos/heap.h"
#include "text_by_pixels.h"

namespace {

// What the module's malloc hands out, as the block that the loader takes
// from DOS: the filter's scratch space comes from it.
std::uint8_t heap[DOS_HEAP_BYTES];

const auto& forms = smear_decay_forms; // the 386's: serial, SWAR, and SWAR with every guess wrong

constexpr int guard = 4096;

int follow_the_plain_form()
{
    int failures = 0;
    for (const filter_start& start : filter_starts()) {
        std::vector<std::uint8_t> expected = start.start;
        // Each form's frame with guard bytes on either side.
        std::vector<std::vector<std::uint8_t>> guarded;
        for (std::size_t f = 0; f < std::size(forms); ++f) {
            guarded.emplace_back(guard + 64000 + guard, 0xa5);
            std::copy(expected.begin(), expected.end(), guarded.back().begin() + guard);
        }
        std::vector<bool> failed(std::size(forms), false);
        for (int n = 1; n <= 3000; ++n) {
            smear_decay_plain(expected.data());
            for (std::size_t f = 0; f < std::size(forms); ++f) {
                if (failed[f])
                    continue;
                std::uint8_t* frame = guarded[f].data() + guard;
                forms[f].pass(frame);
                // A stray write stays, so the guards are checked with every pass's
                // frame only after a difference or after the last pass.
                if (n < 3000 && std::equal(expected.begin(), expected.end(), frame))
                    continue;
                for (int i = -guard; i < 64000 + guard; ++i) {
                    const int want = i < 0 || i >= 64000 ? 0xa5 : expected[i];
                    if (frame[i] != want) {
                        std::printf("%s from \"%s\", pass %d: byte %d is %d, not %d\n", forms[f].name,
                                    start.name.c_str(), n, i, frame[i], want);
                        failed[f] = true;
                        ++failures;
                        break;
                    }
                }
            }
        }
    }
    return failures;
}

int draw_like_put_pixel()
{
    const struct {
        std::int32_t x, y;
    } places[] = {{10, 160}, {120, 20}, {0, 0},     {-3, 50},    {-200, 100}, {300, 184},       {310, 196},
                  {5, -5},   {-6, -12}, {100, 199}, {65530, 40}, {32765, 90}, {-65536 + 40, 70}};
    const char* text = "Velna, te quiero aunque no te lo creas... & ek";
    int failures = 0;
    for (bool doubled : {false, true})
        for (const auto& place : places) {
            std::vector<std::uint8_t> expected(64000, 7), actual(64000, 7);
            text_by_pixels(expected.data(), text, place.x, place.y, doubled);
            (doubled ? draw_text_double : draw_text)(actual.data(), text, place.x, place.y, 255);
            if (actual != expected) {
                std::printf("%s text at (%d, %d) differs from put_pixel's\n", doubled ? "double" : "single",
                            static_cast<int>(place.x), static_cast<int>(place.y));
                ++failures;
            }
        }
    return failures;
}

} // namespace

int main()
{
    heap_block = heap;
    const int failures = follow_the_plain_form() + draw_like_put_pixel();
    if (failures == 0)
        std::puts("the filter forms match the plain one, the text put_pixel's");
    return failures == 0 ? 0 : 1;
}

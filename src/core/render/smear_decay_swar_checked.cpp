// The SWAR pass with its bookkeeping exposed, for the tests, the fuzz target
// and the benchmark only: the programs never link it.
#include <cstring>

#include "core/render/smear_decay_forms.h"
#include "core/render/smear_decay_swar_pass.h"

int smear_decay_swar_checked(std::uint8_t* buffer, bool wrong_guesses)
{
    if (!wrong_guesses)
        return swar::pass(buffer, nullptr);
    // Each band's guesses made wrong: the true left neighbours of its second
    // and third rows, from the plain pass on a copy, with the top bit flipped.
    static std::uint8_t result[frame_size];
    std::memcpy(result, buffer, frame_size);
    smear_decay_plain(result);
    std::uint8_t guesses[2 * swar::bands];
    for (int b = 0; b < swar::bands; ++b) {
        const int y = 1 + swar::band_rows * b;
        guesses[2 * b] = static_cast<std::uint8_t>(result[y * frame_width + frame_width - 1] ^ 0x80);
        guesses[2 * b + 1] = static_cast<std::uint8_t>(result[(y + 1) * frame_width + frame_width - 1] ^ 0x80);
    }
    return swar::pass(buffer, guesses);
}

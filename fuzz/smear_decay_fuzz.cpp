// Every fast form of the smear-and-decay pass, from an arbitrary starting
// buffer, 1 to 4 passes: each gives exactly the plain form's buffer and
// writes nothing outside the 64,000 bytes.
//
// Built twice: smear_decay_fuzz checks the forms that the programs run,
// smear_decay_repairs_fuzz (EVERY_GUESS_WRONG) the forms whose every guess
// is wrong. Those repair every chunk or row of every input: in one target
// they took half its time, and halved the rate at which it tried inputs on
// the real forms' guesses.
//
// The input describes the buffer rather than spelling it out, so that the
// fuzzer reaches what defeats the AVX2 form's guesses: long flat or nearly
// flat stretches, row stripes, where a lane started from a wrong byte never
// joins the true ones. Byte 0 is the pass count; then commands fill the
// buffer from its start, and when the input ends what they wrote repeats to
// its end (nothing written: all zero). Each command is one byte, its kind,
// then its arguments; counts stop at the buffer's end:
//   fill     count (2 bytes), value
//   pattern  count (2 bytes), length 1 to 32, that many bytes repeated
//   noise    count (2 bytes), base, spread, seed: base + 0 to spread, pseudo-random
//   raw      count (1 byte), that many bytes copied
#include <cstring>

#include "core/render/render.h"
#include "core/render/smear_decay_form_table.h"
#include "fuzz_support.h"

#if !defined(EVERY_GUESS_WRONG)
#define EVERY_GUESS_WRONG 0
#endif

namespace {

bool guesses_all_wrong(const smear_decay_form& form)
{
    constexpr char suffix[] = "_every_guess_wrong";
    const std::size_t length = std::strlen(form.name);
    return length >= sizeof suffix - 1 && std::strcmp(form.name + length - (sizeof suffix - 1), suffix) == 0;
}

// Repeats out[0..period) to out[0..count), doubling what is written.
void repeat(std::uint8_t* out, std::size_t period, std::size_t count)
{
    for (std::size_t done = period; done < count;) {
        const std::size_t n = done < count - done ? done : count - done;
        std::memcpy(out + done, out, n);
        done += n;
    }
}

// Fills start[0..64000) from the commands; see the top of the file.
void describe_start(fuzz_input& in, std::uint8_t* start)
{
    std::size_t at = 0;
    while (in.size > 0 && at < 64000) {
        const int kind = in.byte() % 4;
        std::size_t count = kind == 3 ? in.byte() : in.number(2);
        if (count > 64000 - at)
            count = 64000 - at;
        std::uint8_t* out = start + at;
        switch (kind) {
        case 0: std::memset(out, in.byte(), count); break;
        case 1: {
            const std::size_t length = 1 + in.byte() % 32u;
            for (std::size_t i = 0; i < length; ++i) {
                const std::uint8_t b = in.byte();
                if (i < count)
                    out[i] = b;
            }
            repeat(out, length, count);
            break;
        }
        case 2: {
            const unsigned base = in.byte(), spread = in.byte();
            std::uint32_t state = in.byte();
            for (std::size_t i = 0; i < count; ++i) {
                state = state * 1103515245u + 12345u;
                out[i] = static_cast<std::uint8_t>(base + (state >> 16) % (spread + 1));
            }
            break;
        }
        default:
            if (count > in.size)
                count = in.size;
            std::memcpy(out, in.data, count);
            in.data += count;
            in.size -= count;
            break;
        }
        at += count;
    }
    if (at == 0)
        std::memset(start, 0, 64000);
    else
        repeat(start, at, 64000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input in{data, size};
    const int passes = 1 + in.byte() % 4;
    static std::uint8_t start[64000], expected[64000];
    describe_start(in, start);
    std::memcpy(expected, start, 64000);
    for (int n = 0; n < passes; ++n)
        smear_decay_plain(expected);

    static guarded_frame guarded;
    for (const smear_decay_form& form : smear_decay_forms) {
        if (!form.runs_here() || guesses_all_wrong(form) != EVERY_GUESS_WRONG)
            continue;
        std::uint8_t* buffer = guard_frame(guarded);
        std::memcpy(buffer, start, 64000);
        for (int n = 0; n < passes; ++n)
            form.pass(buffer);
        require(guards_intact(guarded), form.name, "wrote outside the frame");
        require(std::memcmp(buffer, expected, 64000) == 0, form.name, "frame differs from the plain pass's");
    }
    return 0;
}

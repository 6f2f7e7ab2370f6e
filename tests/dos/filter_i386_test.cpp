// The filter's forms as the DOS module is compiled (its flags: 32-bit code for
// a 386, the SWAR form's assembly), run on the host as a 32-bit program: each
// follows the plain form, compiled alike, pass by pass for 3,000 passes from
// the GoogleTest suite's starts, and writes nothing outside the frame.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "filter_starts.h"
#include "smear_decay_forms.h"

namespace {

struct filter_form {
    const char* name;
    void (*pass)(std::uint8_t*);
};

const filter_form forms[] = {{"serial", smear_decay_serial}, {"swar", smear_decay_swar}};

constexpr int guard = 4096;

} // namespace

int main()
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
    if (failures == 0)
        std::puts("every form matches the plain one");
    return failures == 0 ? 0 : 1;
}

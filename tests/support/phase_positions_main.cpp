// phase_positions_digest [x87]: the digest of the line positions over every phase
// value (phase_positions.h), computed with this build's C library sine, or
// with the x87's fsin on an x86 host. Exits 0 if it is the DOS build's.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "phase_positions.h"

namespace {

double library_sine(double x) { return std::sin(x); }

} // namespace

int main(int argc, char** argv)
{
    sine_function sine = library_sine;
    const char* name = "the C library's sine";
    if (argc == 2 && std::strcmp(argv[1], "x87") == 0) {
#if defined(__i386__) || defined(__x86_64__)
        sine = x87_sine;
        name = "the x87's fsin";
#else
        std::fprintf(stderr, "phase_positions_digest: no x87 here\n");
        return 2;
#endif
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: phase_positions_digest [x87]\n");
        return 2;
    }
    const positions_digest d = digest_positions(sine);
    const bool same = d.phases == phase_values && d.digest == dos_positions_digest;
    std::printf("%ld phases, positions digest %016llx with %s: %s\n", d.phases,
                static_cast<unsigned long long>(d.digest), name,
                same ? "as the DOS build's" : "NOT as the DOS build's");
    return same ? 0 : 1;
}

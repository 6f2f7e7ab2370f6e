// Forced into every translation unit of the 32-bit module (-include): every
// symbol is the module's own, so that position-independent code reaches data
// and functions relative to itself and never through a table of addresses.
// -fvisibility=hidden alone marks only definitions: calls to functions of
// other files (malloc, set_display_mode) would still go through the PLT.
#pragma GCC visibility push(hidden)

// Forced into every translation unit of the 32-bit module (-include): every
// symbol is the module's own, so that position-independent code reaches data
// and functions relative to itself and never through a table of addresses.
#pragma GCC visibility push(hidden)

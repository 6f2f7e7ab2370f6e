// The forms of the smear-and-decay pass behind smear_decay(). All of them give
// byte-identical results; smear_decay() picks the fastest one the processor
// runs, once. The others are here for the tests and the benchmarks, which go
// through them all in smear_decay_form_table.h.
#pragma once

#include <cstdint>

// The pass as written: byte by byte in raster order. The readable reference
// the faster forms are checked against.
void smear_decay_plain(std::uint8_t* buffer);

// Plain C++ that every build can use: the dependence between neighbouring
// bytes cut down to one shift and one addition.
void smear_decay_serial(std::uint8_t* buffer);

// Few instructions a byte rather than a short chain: a table for the chain,
// three rows at a time, the right and lower neighbours summed in 16-bit lanes
// of 32-bit words. The form of a 32-bit x86 without SIMD, in assembly there;
// plain C++ elsewhere.
void smear_decay_swar(std::uint8_t* buffer);

// The SWAR pass with its bookkeeping exposed, in render_checks: returns how
// many rows had to be computed again after a wrong guess (-1 where there was
// no room for its scratch space). With wrong_guesses the top bit of every
// guess is flipped, so that (all but where a guess was off by that bit) every
// band's second and third rows are.
int smear_decay_swar_repairs(std::uint8_t* buffer, bool wrong_guesses);

#if defined(__x86_64__) && defined(__GNUC__)
#define SMEAR_DECAY_HAS_AVX2 1

// True when the processor runs AVX2 instructions.
bool smear_decay_avx2_supported();

// Sixteen chunks of each row side by side in AVX2 lanes, started early from
// guessed values, checked and repaired. Only where smear_decay_avx2_supported().
void smear_decay_avx2(std::uint8_t* buffer);

// The AVX2 pass with its bookkeeping exposed, in the render_checks library
// that only the tests and benchmarks link: returns how many chunks had to
// be repaired. With wrong_guesses every chunk enters its own columns from a
// wrong value, so every one goes through the check and the repair.
int smear_decay_avx2_repairs(std::uint8_t* buffer, bool wrong_guesses);
#endif

// The AVX2 form's method in 128-bit SSE4.1 instructions, two of them for each
// AVX2 one. Built to WebAssembly with -msimd128 it becomes the SIMD module of
// the browser build (smear_decay_sse41.cpp).
#if (defined(__x86_64__) && defined(__GNUC__)) || defined(__wasm_simd128__)
#define SMEAR_DECAY_HAS_SSE41 1
#endif

#if defined(SMEAR_DECAY_HAS_SSE41) && !defined(__wasm__)
// True when the processor runs SSE4.1 instructions.
bool smear_decay_sse41_supported();

void smear_decay_sse41(std::uint8_t* buffer);

// As smear_decay_avx2_repairs().
int smear_decay_sse41_repairs(std::uint8_t* buffer, bool wrong_guesses);
#endif

// Eight chunks of each row side by side in the lanes of one NEON register,
// guessed, checked and repaired as in the AVX2 form. Part of every 64-bit ARM;
// on 32-bit ARM Linux only where smear_decay_neon_supported().
#if defined(__aarch64__) || (defined(__arm__) && defined(__linux__))
#define SMEAR_DECAY_HAS_NEON 1

bool smear_decay_neon_supported();

void smear_decay_neon(std::uint8_t* buffer);

// As smear_decay_avx2_repairs(), in render_checks.
int smear_decay_neon_repairs(std::uint8_t* buffer, bool wrong_guesses);
#endif

#if defined(__wasm__)
// The SIMD module's scratch rows, in bytes: the program that calls it owns
// them, since the module has no memory of its own.
inline constexpr int smear_decay_simd_scratch = 5056;
#endif

// The import through which a WebAssembly program built with the core runs
// the SIMD form of the filter (smear_decay.cpp). Module.simdFilter is that
// form's compiled module, set by the program's loader where the engine
// validates SIMD; it is instantiated on the program's memory at the first
// pass. Without it the program runs its serial form.
mergeInto(LibraryManager.library, {
  smear_decay_simd_pass: function (buffer, scratch, wrongGuesses) {
    if (!Module.simdFilter) return 0;
    if (!Module.simdPass)
      Module.simdPass = new WebAssembly.Instance(Module.simdFilter, { env: { memory: wasmMemory } }).exports.pass;
    return Module.simdPass(buffer, scratch, wrongGuesses) + 1;
  },
});

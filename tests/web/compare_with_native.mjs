// Runs core_probe natively and as WebAssembly under node with the same
// arguments and compares the files they write, byte for byte. On a difference
// it names the first record that differs: a frame, a filter result, or a run
// of 65,536 phase values.
// Usage: node compare_with_native.mjs NATIVE_PROBE WASM_PROBE MODE ARGS...
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [nativeProbe, wasmProbe, mode, ...args] = process.argv.slice(2);
const records = {
  frames: { header: 768, size: 64000, name: 'frame', first: Number(args[0]) },
  filter: { header: 0, size: 64000, name: 'filter result', first: 0 },
  positions: { header: 0, size: 8, name: 'run of 65,536 phase values', first: 0 },
}[mode];
if (!records) throw new Error(`unknown mode ${mode}`);

const folder = mkdtempSync(join(tmpdir(), 'core-probe-'));
try {
  const written = {};
  for (const [side, command, prefix] of [['native', nativeProbe, []], ['wasm', process.execPath, [wasmProbe]]]) {
    const file = join(folder, side);
    const run = spawnSync(command, [...prefix, mode, ...args, file], { stdio: 'inherit' });
    if (run.status !== 0) throw new Error(`${side} core_probe ${mode} failed: ${run.error ?? 'status ' + run.status}`);
    written[side] = readFileSync(file);
  }
  const { native, wasm } = written;
  if (native.length !== wasm.length)
    throw new Error(`native wrote ${native.length} bytes, wasm ${wasm.length}`);
  if (native.length <= records.header) throw new Error('nothing written');
  if (!native.equals(wasm)) {
    let at = 0;
    while (native[at] === wasm[at]) ++at;
    const what = at < records.header ? 'the palette'
      : `${records.name} ${records.first + Math.floor((at - records.header) / records.size)}`;
    throw new Error(`wasm differs from native in ${what} (byte ${at})`);
  }
  const count = (native.length - records.header) / records.size;
  console.log(`${mode} ${args.join(' ')}: ${count} records of ${records.size} bytes identical`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}

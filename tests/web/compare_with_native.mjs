// Runs core_probe natively and as WebAssembly under node with the same
// arguments and compares the files they write, byte for byte. On a difference
// it names the first record that differs: a frame or a filter result.
// With --printed, runs two programs that print a result (phase_positions_digest)
// and compares what they print; both must also succeed.
// Usage: node compare_with_native.mjs NATIVE_PROBE WASM_PROBE MODE ARGS...
//        node compare_with_native.mjs --printed NATIVE_PROGRAM WASM_PROGRAM
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

if (process.argv[2] === '--printed') {
  const said = [process.argv[3], process.argv[4]].map((program, i) => {
    const run = i === 0 ? spawnSync(program, { encoding: 'utf8' }) : spawnSync(process.execPath, [program], { encoding: 'utf8' });
    process.stdout.write(`${i === 0 ? 'native' : 'wasm'}: ${run.stdout}${run.stderr}`);
    if (run.status !== 0) throw new Error(`${program} failed: ${run.error ?? 'status ' + run.status}`);
    return run.stdout.replace(/ with .*?:/, ':');
  });
  if (said[0] !== said[1]) throw new Error('native and wasm disagree');
  process.exit(0);
}

const [nativeProbe, wasmProbe, mode, ...args] = process.argv.slice(2);
const records = {
  frames: { header: 768, size: 64000, name: 'frame', first: Number(args[0]) },
  filter: { header: 0, size: 64000, name: 'filter result', first: 0 },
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

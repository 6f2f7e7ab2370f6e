// Writes the page as one file: the template with its page script, the
// program's script, the program and the filter's SIMD module, each after its
// size (four bytes, least significant first), gzipped, where the template
// says @PACKED@ and @SIZE@. Whole-line comments and indentation of the two
// scripts are left out. The sizes of the page, gzipped too, and of its parts
// go in one line to SIZES, which the build prints on every run.
//
// The gzipped bytes are written as text in 91 characters, the printable
// ASCII ones but ', \ and < (nothing in them can end the string or the
// script): every 13 bits, least significant first, as two of them, value
// first + 91 * second. That is 16 characters for 13 bytes, where base64
// takes 17.3.
// Usage: node pack-page.mjs TEMPLATE PAGE_SCRIPT GLUE PROGRAM SIMD SIZES OUTPUT...
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

const [template, pageScript, glue, program, simd, sizes, ...outputs] = process.argv.slice(2);
const script = (file) => Buffer.from(readFileSync(file, 'utf8').split('\n')
  .map((line) => line.trim()).filter((line) => line && !line.startsWith('//')).join('\n'));
const parts = [script(pageScript), script(glue), readFileSync(program), readFileSync(simd)];
const joined = Buffer.concat(parts.flatMap((part) => {
  const size = Buffer.alloc(4);
  size.writeUInt32LE(part.length);
  return [size, part];
}));
const packed = gzipSync(joined, { level: 9, memLevel: 9 });
const digits = [];
for (let c = 33; c < 127; ++c) if (c !== 39 && c !== 60 && c !== 92) digits.push(String.fromCharCode(c));
let text = '', held = 0, bits = 0;
for (let i = 0; i <= packed.length; ++i) {
  if (i < packed.length) {
    held |= packed[i] << bits;
    bits += 8;
  } else if (bits === 0) {
    break;
  }
  while (bits >= 13 || (i === packed.length && bits > 0)) {
    const value = held & 8191;
    text += digits[value % 91] + digits[Math.floor(value / 91)];
    held >>>= 13;
    bits = Math.max(bits - 13, 0);
  }
}
const page = readFileSync(template, 'utf8').replace('@PACKED@', () => text).replace('@SIZE@', String(packed.length));
for (const output of outputs) writeFileSync(output, page);
writeFileSync(sizes, `${outputs[0]}: ${Buffer.byteLength(page)} bytes, ${gzipSync(page, { level: 9 }).length} gzipped; ` +
  `packed ${joined.length} bytes into ${packed.length} (page script ${parts[0].length}, program's script ` +
  `${parts[1].length}, program ${parts[2].length}, SIMD filter ${parts[3].length})\n`);

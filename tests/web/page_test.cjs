// The page in headless Chromium, served as `make web-run` serves it or
// opened as a file, against the native build's frames of the same run
// (core_probe rgb).
// Usage: node page_test.cjs CASE PAGE_FOLDER NATIVE_PROBE SERVE_SCRIPT
// CASE: frames, stalls, keys, screenshots, clicks, environments, file, phone,
// ending, gamepad, embedded, filter. Chromium is the one named by $CHROMIUM, or
// chromium on PATH.
'use strict';
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { readPng } = require('./png.cjs');

const rate = 25175000 / (800 * 449); // frames a second, about 70.086
const nativeFrameCount = 1001;
const frameBytes = 320 * 200 * 3;

const [which, pageFolder, nativeProbe, serveScript] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// FNV-1a over the red, green and blue bytes of every pixel; the page's
// observer below computes the same over the RGBA it is shown.
function hashRgb(rgb, start, end) {
  let h = 0x811c9dc5;
  for (let i = start; i < end; ++i) h = Math.imul(h ^ rgb[i], 16777619);
  return h >>> 0;
}

function nativeFrames(folder) {
  const file = path.join(folder, 'native.rgb');
  const run = spawnSync(nativeProbe, ['rgb', '0', String(nativeFrameCount), file], { stdio: 'inherit' });
  if (run.status !== 0) throw new Error('native core_probe failed');
  const rgb = fs.readFileSync(file);
  const byHash = new Map();
  for (let n = 0; n < nativeFrameCount; ++n) {
    const h = hashRgb(rgb, n * frameBytes, (n + 1) * frameBytes);
    if (!byHash.has(h)) byHash.set(h, n);
  }
  return { rgb, byHash, hashOf: (n) => hashRgb(rgb, n * frameBytes, (n + 1) * frameBytes) };
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(serveScript, [pageFolder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = said.match(/\((http:\/\/127\.0\.0\.1:\d+\/)\)/);
      if (found) resolve({ server, url: found[1] });
    });
    server.on('exit', () => reject(new Error('the page server stopped: ' + said)));
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// Records every frame the page shows and every key it is sent, with times.
function observe() {
  window.introShown = [];
  window.introKeys = [];
  window.introWatch = (n, rgba) => {
    const t = performance.now(); // before the hashing, slow at first
    let h = 0x811c9dc5;
    for (let i = 0; i < rgba.length; i += 4) {
      h = Math.imul(h ^ rgba[i], 16777619);
      h = Math.imul(h ^ rgba[i + 1], 16777619);
      h = Math.imul(h ^ rgba[i + 2], 16777619);
    }
    window.introShown.push({ n, hash: h >>> 0, t });
  };
  addEventListener('keydown', (e) => window.introKeys.push({ code: e.code, t: performance.now() }), true);
}

// What a person sees when the page only says something: its one line of
// text at the top, and black below.
async function checkSaysOnly(page, label) {
  const shot = await screenshot(page);
  let lit = 0;
  for (let y = 0; y < shot.height; ++y)
    for (let x = 0; x < shot.width; ++x) {
      if (pixel(shot, x, y).every((v) => v === 0)) continue;
      if (!check(y < 80, `${label}: (${x}, ${y}) below the message is not black`)) return;
      ++lit;
    }
  check(lit > 100, `${label}: no message to be seen`);
}

async function openPage(browser, url, { width = 800, height = 600, ratio = 1, before, phone = false, serve } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio, isMobile: phone, hasTouch: phone });
  if (serve) await context.route(serve.at, (route) => route.fulfill({ contentType: 'text/html', body: serve.page }));
  await context.addInitScript(observe);
  if (before) await context.addInitScript(before);
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, 'page error: ' + error.message));
  await page.goto(url);
  return page;
}

async function waitForFrames(page, count) {
  await page.waitForFunction((c) => window.introShown.length >= c, count, { timeout: 20000 });
}

// --- the frames and their pace ----------------------------------------------

async function frames(browser, url, native, { before, form = 'simd', ms = 4600 } = {}) {
  const page = await openPage(browser, url, { before });
  await waitForFrames(page, 1);
  await page.waitForTimeout(ms);
  const shown = await page.evaluate(() => window.introShown);
  const ran = await page.evaluate(() => document.documentElement.dataset.filter);
  check(ran === form, `the page ran the filter's ${ran} form, not its ${form} form`);
  // Each animation frame shows the newest frame due: frame n is due at
  // start + n / rate, so a frame shown at t says start <= t - n / rate and
  // start > t - (n + 1) / rate. One start must fit every frame shown, within
  // the time between the page's check and the showing (5 ms, a third of a
  // frame, for a loaded machine). After a stall
  // of more than a quarter of a second the schedule starts again, and with it
  // the range.
  const gaps = new Map();
  const period = 1000 / rate;
  let earliest = -Infinity, latest = Infinity;
  for (let i = 0; i < shown.length; ++i) {
    const { n, hash, t } = shown[i];
    if (!check(n < nativeFrameCount, `frame ${n} is past the native frames`)) break;
    check(hash === native.hashOf(n), `frame ${n} as shown differs from the native frame ${n}`);
    if (i > 0) {
      const gap = n - shown[i - 1].n;
      gaps.set(gap, (gaps.get(gap) || 0) + 1);
      check(gap >= 1, `frame ${n} came after frame ${shown[i - 1].n}`);
      if (t - shown[i - 1].t > 250) {
        console.log(`a stall of ${(t - shown[i - 1].t).toFixed(0)} ms before frame ${n}`);
        earliest = -Infinity;
        latest = Infinity;
      }
    }
    earliest = Math.max(earliest, t - (n + 1) * period);
    latest = Math.min(latest, t - n * period);
    if (!check(earliest < latest + 5, `frame ${n} at ${t.toFixed(1)} ms is not the newest due by the pace of the frames before`))
      break;
  }
  check(shown[0].n === 0, `the first frame shown is ${shown[0].n}, not 0`);
  // Intro time over at least 4 s of the page's own clock.
  const last = shown[shown.length - 1];
  const span = last.t - shown[0].t;
  const speed = ((last.n - shown[0].n) * 1000) / span;
  check(span >= ms - 600, `only ${span.toFixed(0)} ms of frames`);
  check(Math.abs(speed - rate) <= 1, `${speed.toFixed(3)} frames a second of intro time, not ${rate.toFixed(3)} ± 1`);
  const refreshes = (span / (shown.length - 1)).toFixed(2);
  console.log(`${shown.length} frames shown over ${span.toFixed(0)} ms, one every ${refreshes} ms; ` +
    `${speed.toFixed(3)} frames a second of intro time; steps between shown frames: ` +
    [...gaps].sort((a, b) => a[0] - b[0]).map(([g, c]) => `${g}: ${c}`).join(', ') +
    `; one start fits every frame shown to ${(latest - earliest).toFixed(2)} ms (5 ms allowed the other way); ` +
    `the filter's ${ran} form`);
  await page.context().close();
}

// --- stalls: a short one is caught up, a long one is not -------------------------

async function stalls(browser, url) {
  const page = await openPage(browser, url);
  await waitForFrames(page, 30);
  for (const { ms, fewest, most } of [{ ms: 150, fewest: 8, most: 14 }, { ms: 1200, fewest: 1, most: 2 }]) {
    await page.waitForTimeout(300);
    const jump = await page.evaluate(async (stall) => {
      const before = window.introShown.length;
      const end = performance.now() + stall;
      while (performance.now() < end); // the page's thread held, as by a stall of the machine
      await new Promise((resolve) => setTimeout(resolve, 200));
      const shown = window.introShown;
      return { from: shown[before - 1], to: shown[before], then: shown[shown.length - 1] };
    }, ms);
    const gap = jump.to.n - jump.from.n;
    check(gap >= fewest && gap <= most, `a stall of ${ms} ms moved the intro on ${gap} frames, not ${fewest} to ${most}`);
    // Then on at the usual pace, from the frame after the jump.
    const pace = ((jump.then.n - jump.to.n) * 1000) / (jump.then.t - jump.to.t);
    check(Math.abs(pace - rate) < 10, `after a stall of ${ms} ms: ${pace.toFixed(1)} frames a second`);
    console.log(`a stall of ${ms} ms: the intro moved on ${gap} frames over ${(jump.to.t - jump.from.t).toFixed(0)} ms, then ${pace.toFixed(1)} a second`);
  }
  await page.context().close();
}

// --- keys ----------------------------------------------------------------------

const keysThatDoNotEnd = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock'];
const keysThatEnd = ['a', 'Escape', 'F1', 'ArrowLeft', 'Space', 'Enter', 'Digit7'];

async function keys(browser, url, native, ends = keysThatEnd) {
  for (const key of ends) {
    const page = await openPage(browser, url);
    await waitForFrames(page, 20);
    for (const quiet of keysThatDoNotEnd) {
      await page.keyboard.press(quiet);
      const before = await page.evaluate(() => window.introShown.length);
      await page.waitForTimeout(150);
      const after = await page.evaluate(() => window.introShown.length);
      check(after > before + 3, `${quiet} alone ended the intro (${before} frames, then ${after})`);
    }
    await page.keyboard.press(key);
    await page.waitForTimeout(400);
    const seen = await page.evaluate(() => ({
      shown: window.introShown,
      pressed: window.introKeys[window.introKeys.length - 1],
      text: document.body.innerText,
    }));
    await checkSaysOnly(page, `after ${key}`);
    const drawnAfter = seen.shown.filter((f) => f.t > seen.pressed.t);
    check(drawnAfter.length === 0, `${key}: ${drawnAfter.length} frames drawn after the key`);
    check(/^The intro has ended\.\s*Play again$/.test(seen.text), `${key}: the page says ${JSON.stringify(seen.text)}`);
    await page.waitForTimeout(300);
    const later = await page.evaluate(() => window.introShown.length);
    check(later === seen.shown.length, `${key}: frames still drawn after the end`);
    await page.context().close();
  }
}

// --- the picture's place and its pixels -----------------------------------------

// The desktop program's rule (letterbox.cpp): the largest 4:3 rectangle, centred.
function fitPicture(w, h) {
  let width = w, height = h;
  if (3 * w >= 4 * h) width = Math.floor((4 * h + 1) / 3);
  else height = Math.floor((3 * w + 2) / 4);
  return { x: Math.floor((w - width) / 2), y: Math.floor((h - height) / 2), width, height };
}

// A screenshot's pixel (x, y) as [r, g, b].
function pixel(shot, x, y) {
  const at = (y * shot.width + x) * 3;
  return shot.rgb.subarray(at, at + 3);
}

// The shown frame, read at the middle of each source pixel's place, which
// the smooth step never reaches; its native number, or -1.
function shownFrame(shot, place, native) {
  const rgb = Buffer.alloc(frameBytes);
  for (let y = 0; y < 200; ++y)
    for (let x = 0; x < 320; ++x)
      pixel(shot, place.x + Math.floor(((x + 0.5) * place.width) / 320),
        place.y + Math.floor(((y + 0.5) * place.height) / 200)).forEach((v, c) => { rgb[(y * 320 + x) * 3 + c] = v; });
  const n = native.byHash.get(hashRgb(rgb, 0, frameBytes));
  return n === undefined ? -1 : n;
}

// How many output lines each source line of one axis covers: a line that is
// one source line exactly counts 1 for it, a blend of two neighbours counts
// its weights. Lines whose neighbours look the same cannot be told apart and
// are left out (null). lineOf(i) gives output line i as read across the
// middles of the source pixels; sourceOf(r) source line r the same way.
function thicknesses(count, size, lineOf, sourceOf) {
  const sources = Array.from({ length: count }, (_, r) => sourceOf(r));
  const same = (a, b) => a.every((v, i) => v === b[i]);
  const covered = new Array(count).fill(0);
  for (let i = 0; i < size; ++i) {
    const line = lineOf(i);
    const r0 = Math.floor(((i + 0.5) * count) / size);
    const near = [r0, r0 - 1, r0 + 1].filter((r) => r >= 0 && r < count);
    const exact = near.find((r) => same(line, sources[r]));
    if (exact !== undefined) {
      covered[exact] += 1;
      continue;
    }
    let fitted = false;
    const tried = [];
    for (const r of [r0 - 1, r0]) {
      if (r < 0 || r + 1 >= count) continue;
      const a = sources[r], b = sources[r + 1];
      let num = 0, den = 0;
      for (let k = 0; k < line.length; ++k) {
        num += (line[k] - a[k]) * (b[k] - a[k]);
        den += (b[k] - a[k]) ** 2;
      }
      if (den === 0) continue;
      const w = num / den;
      const worst = Math.max(...line.map((v, k) => Math.abs(v - (a[k] + w * (b[k] - a[k])))));
      tried.push(`between ${r} and ${r + 1}: weight ${w.toFixed(3)}, off by ${worst.toFixed(1)} at worst`);
      // The browser's weights are coarser than the estimate: a few levels off
      // where the two lines differ most.
      if (w > 0 && w < 1 && worst <= 5) {
        covered[r] += 1 - w;
        covered[r + 1] += w;
        fitted = true;
        break;
      }
    }
    if (!check(fitted, `output line ${i} is neither a source line nor a blend of two neighbouring ones (${tried.join('; ')})`))
      return null;
  }
  return covered.map((c, r) => (r > 0 && r + 1 < count && !same(sources[r], sources[r - 1]) &&
    !same(sources[r], sources[r + 1]) ? c : null));
}

function checkPicture(shot, place, native, label) {
  for (let y = 0; y < shot.height; ++y)
    for (let x = 0; x < shot.width; ++x) {
      const inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      if (!inside && !check(pixel(shot, x, y).every((v) => v === 0), `${label}: (${x}, ${y}) outside the picture is not black`))
        return;
    }
  const n = shownFrame(shot, place, native);
  if (!check(n >= 0, `${label}: the picture is none of the native frames 0 to ${nativeFrameCount - 1}`)) return;
  const frame = native.rgb.subarray(n * frameBytes, (n + 1) * frameBytes);
  const source = (x, y) => frame.subarray((y * 320 + x) * 3, (y * 320 + x) * 3 + 3);
  const across = Math.floor, middle = (i, size, count) => across(((i + 0.5) * size) / count);
  const rowAt = (y) => Array.from({ length: 320 }, (_, x) => [...pixel(shot, place.x + middle(x, place.width, 320), place.y + y)]).flat();
  const columnAt = (x) => Array.from({ length: 200 }, (_, y) => [...pixel(shot, place.x + x, place.y + middle(y, place.height, 200))]).flat();
  const sourceRow = (r) => Array.from({ length: 320 }, (_, x) => [...source(x, r)]).flat();
  const sourceColumn = (c) => Array.from({ length: 200 }, (_, y) => [...source(c, y)]).flat();
  const rows = thicknesses(200, place.height, rowAt, sourceRow);
  const columns = thicknesses(320, place.width, columnAt, sourceColumn);
  if (!rows || !columns) return;
  for (const [name, covered, expected] of [['row', rows, place.height / 200], ['column', columns, place.width / 320]]) {
    const measured = covered.filter((c) => c !== null);
    check(measured.length > covered.length / 2, `${label}: too few ${name}s to measure`);
    // Nearest-neighbour enlargement alone makes some lines a whole device
    // pixel thicker than others (5, 5, 5, 5, 4 at 4.8); here each takes its
    // share within half a pixel.
    const thinnest = Math.min(...measured), thickest = Math.max(...measured);
    check(thickest - thinnest <= 0.5, `${label}: source ${name}s cover ${thinnest.toFixed(3)} to ${thickest.toFixed(3)} device pixels`);
    console.log(`${label}: frame ${n}, ${measured.length} source ${name}s covering ${thinnest.toFixed(3)} to ` +
      `${thickest.toFixed(3)} device pixels (${expected.toFixed(3)} on average)`);
  }
}

// Where both factors are whole numbers, the picture is the frame repeated
// exactly, pixel for pixel.
function checkRepeated(shot, place, native, label, fx, fy) {
  const n = shownFrame(shot, place, native);
  if (!check(n >= 0, `${label}: the picture is none of the native frames`)) return;
  const frame = native.rgb.subarray(n * frameBytes, (n + 1) * frameBytes);
  for (let y = 0; y < place.height; ++y)
    for (let x = 0; x < place.width; ++x) {
      const at = (Math.floor(y / fy) * 320 + Math.floor(x / fx)) * 3;
      const p = pixel(shot, place.x + x, place.y + y);
      if (!check(p[0] === frame[at] && p[1] === frame[at + 1] && p[2] === frame[at + 2],
        `${label}: (${x}, ${y}) is not source pixel (${Math.floor(x / fx)}, ${Math.floor(y / fy)}) of frame ${n}`))
        return;
    }
  console.log(`${label}: frame ${n} repeated exactly ${fx} across and ${fy} down`);
}

async function screenshot(page) {
  return readPng(await page.screenshot());
}

async function screenshots(browser, url, native) {
  let page = await openPage(browser, url, { width: 1600, height: 1200 });
  await waitForFrames(page, 5);
  const full = await screenshot(page);
  check(full.width === 1600 && full.height === 1200, 'the screenshot is not 1600x1200');
  checkRepeated(full, { x: 0, y: 0, width: 1600, height: 1200 }, native, '1600x1200', 5, 6);

  // The same page, resized: letterboxed, centred on black.
  await page.setViewportSize({ width: 1280, height: 1024 });
  await page.waitForTimeout(200);
  const boxed = await screenshot(page);
  const place = fitPicture(1280, 1024);
  check(place.y === 32 && place.height === 960, 'fitPicture');
  checkPicture(boxed, place, native, '1280x1024');
  await page.context().close();

  // Twice as many device pixels as CSS pixels: 800x500 is 1600x1000.
  page = await openPage(browser, url, { width: 800, height: 500, ratio: 2 });
  await waitForFrames(page, 5);
  const dense = await screenshot(page);
  check(dense.width === 1600 && dense.height === 1000, `the screenshot at ratio 2 is ${dense.width}x${dense.height}`);
  checkPicture(dense, fitPicture(1600, 1000), native, '800x500 at ratio 2');
  await page.context().close();
}

// --- a click goes full screen and does not end the intro -------------------------

async function clicks(browser, url) {
  const page = await openPage(browser, url, {
    before: () => {
      window.introFullscreen = 0;
      const asked = Element.prototype.requestFullscreen;
      Element.prototype.requestFullscreen = function () {
        window.introFullscreen++;
        return asked.call(this);
      };
    },
  });
  await waitForFrames(page, 10);
  await page.mouse.click(400, 300);
  const before = await page.evaluate(() => window.introShown.length);
  await page.waitForTimeout(500);
  const seen = await page.evaluate(() => ({ shown: window.introShown.length, asked: window.introFullscreen }));
  check(seen.asked === 1, `the click asked for full screen ${seen.asked} times`);
  check(seen.shown > before + 10, 'the click ended the intro');
  await page.context().close();
}

// --- browsers that cannot show it ---------------------------------------------

async function environments(browser, url) {
  const cases = [
    { name: 'no WebAssembly', before: () => { delete window.WebAssembly; }, says: /WebAssembly/ },
    { name: 'no canvas', before: () => { HTMLCanvasElement.prototype.getContext = () => null; }, says: /canvas/ },
    { name: 'no DecompressionStream', before: () => { delete window.DecompressionStream; }, says: /DecompressionStream/ },
  ];
  for (const c of cases) {
    const page = await openPage(browser, c.at || url, { before: c.before });
    await page.waitForTimeout(300);
    const text = await page.evaluate(() => document.body.innerText);
    check(c.says.test(text), `${c.name}: the page says ${JSON.stringify(text)}`);
    await checkSaysOnly(page, c.name);
    await page.context().close();
  }
}

// --- the one file, alone in a folder, opened as a file -----------------------------

async function file(browser, url, native) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'intro page '));
  try {
    const copy = path.join(folder, 'a copy of intro.html');
    fs.copyFileSync(path.join(pageFolder, 'intro.html'), copy);
    const at = require('node:url').pathToFileURL(copy).href;
    await frames(browser, at, native, { ms: 3000 });
    await keys(browser, at, native, ['Escape']);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// --- a phone: taps, the hint, no zoom ---------------------------------------------

// The picture's place and the hint's box, in CSS pixels.
async function places(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; };
    const hint = document.getElementById('hint');
    return { hint: hint.hidden || getComputedStyle(hint).visibility === 'hidden' ? null : box(hint), width: innerWidth, height: innerHeight };
  });
}

async function phone(browser, url) {
  for (const [name, width, height] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
    const page = await openPage(browser, url, { width, height, ratio: 3, phone: true });
    await waitForFrames(page, 10);
    const before = await places(page);
    const picture = fitPicture(width, height);
    if (check(before.hint !== null, `${name}: no hint before the first tap`)) {
      const h = before.hint;
      const overlaps = h.x < picture.x + picture.width && h.x + h.width > picture.x && h.y < picture.y + picture.height && h.y + h.height > picture.y;
      check(!overlaps, `${name}: the hint ${JSON.stringify(h)} lies over the picture ${JSON.stringify(picture)}`);
      const text = await page.evaluate(() => document.getElementById('hint').textContent);
      check(/tap/i.test(text) && /key/i.test(text), `${name}: the hint says ${JSON.stringify(text)}`);
    }
    // A tap on the band, outside the picture.
    const band = picture.y > 0 ? { x: width / 2, y: picture.y + picture.height + (height - picture.y - picture.height) / 2 }
      : { x: picture.x / 2, y: height / 2 };
    await page.touchscreen.tap(band.x, band.y);
    const shown = await page.evaluate(() => window.introShown.length);
    await page.waitForTimeout(500);
    const after = await page.evaluate(() => ({ shown: window.introShown.length, full: document.fullscreenElement !== null, scale: visualViewport.scale }));
    check(after.full, `${name}: the tap on the band did not go full screen`);
    check(after.shown > shown + 10, `${name}: the animation did not go on after the first tap (${shown} frames, then ${after.shown})`);
    check((await places(page)).hint === null, `${name}: the hint is still there after the first tap`);
    await page.touchscreen.tap(band.x, band.y);
    await page.waitForTimeout(400);
    const ended = await page.evaluate(() => ({ text: document.body.innerText, full: document.fullscreenElement !== null, scale: visualViewport.scale }));
    check(/The intro has ended/.test(ended.text), `${name}: after the second tap the page says ${JSON.stringify(ended.text)}`);
    check(!ended.full, `${name}: still full screen after the end`);
    check(after.scale === 1 && ended.scale === 1, `${name}: the taps zoomed the page (${after.scale}, ${ended.scale})`);
    console.log(`${name}: hint at ${JSON.stringify(before.hint)}, off the picture; tap, full screen, ${after.shown - shown} frames in 500 ms; tap, the end`);
    await page.context().close();
  }
}

// --- the end and playing it again -------------------------------------------------

async function ending(browser, url, native) {
  const page = await openPage(browser, url);
  await waitForFrames(page, 10);
  await page.mouse.click(400, 300);
  await page.waitForTimeout(200);
  check(await page.evaluate(() => document.fullscreenElement !== null), 'the click did not go full screen');
  const ways = {
    button: () => page.click('#again'),
    Enter: () => page.keyboard.press('Enter'),
    tap: () => page.mouse.click(400, 300),
  };
  for (const [way, again] of Object.entries(ways)) {
    await page.keyboard.press('x');
    await page.waitForTimeout(300);
    const end = await page.evaluate(() => ({
      shown: window.introShown.length,
      full: document.fullscreenElement !== null,
      text: document.body.innerText,
      control: !document.getElementById('again').hidden,
    }));
    check(!end.full, `before ${way}: still full screen after the end`);
    check(/^The intro has ended\.\s*Play again$/.test(end.text) && end.control, `before ${way}: the page says ${JSON.stringify(end.text)}`);
    await again();
    await page.waitForFunction((n) => window.introShown.length >= n + 20, end.shown, { timeout: 10000 });
    const replayed = await page.evaluate((n) => window.introShown.slice(n), end.shown);
    check(replayed[0].n === 0, `${way}: the replay began at frame ${replayed[0].n}, not 0`);
    const differ = replayed.filter((f) => f.n < nativeFrameCount && f.hash !== native.hashOf(f.n));
    check(differ.length === 0, `${way}: replayed frames ${differ.map((f) => f.n).join(', ')} differ from the native ones`);
    console.log(`${way}: out of full screen, "${end.text.replace(/\s+/g, ' ')}"; played again from frame 0, ${replayed.length} frames as the native ones`);
  }
  await page.context().close();
}

// --- a game controller ------------------------------------------------------------

// The browser's pads replaced, before the page's script runs, by one in the
// standard layout with button 0 held, which the test moves; its reads are
// counted. introPress(pad, button, down) moves one button.
function fakePads() {
  const button = (down) => ({ pressed: down, touched: down, value: down ? 1 : 0 });
  window.introPads = [{ index: 0, id: 'a pad of the test', connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, (_, b) => button(b === 0)) }];
  window.introPress = (pad, b, down) => { window.introPads[pad].buttons[b] = button(down); };
  window.introPadReads = 0;
  navigator.getGamepads = () => {
    window.introPadReads++;
    return window.introPads;
  };
}

// Each step moves the pads (in the page) and says what follows: the intro
// runs on, it ends, it stays ended, or it plays again from frame 0.
const padSteps = [
  { what: 'button 0 held from the start, before gamepadconnected', then: 'runs' },
  { what: 'gamepadconnected with button 0 still held', connect: 0, then: 'runs' },
  { what: 'both sticks pushed all the way', move: () => { introPads[0].axes = [1, -1, -1, 1]; }, then: 'runs' },
  { what: 'both triggers pulled all the way', move: () => { introPress(0, 6, true); introPress(0, 7, true); }, then: 'runs' },
  { what: 'button 0 let go', move: () => introPress(0, 0, false), then: 'runs' },
  { what: 'button 0 pressed', move: () => introPress(0, 0, true), then: 'ends' },
  { what: 'button 0 held after the end', then: 'stays ended' },
  { what: 'button 0 let go after the end', move: () => introPress(0, 0, false), then: 'stays ended' },
  { what: 'button 0 pressed after the end', move: () => introPress(0, 0, true), then: 'plays again' },
  { what: 'button 0 held through the new run', then: 'runs' },
  {
    what: 'a second pad, not in the standard layout, connected with its button 6 held',
    move: () => {
      introPads[1] = { index: 1, id: 'another pad', connected: true, mapping: '', timestamp: 0, axes: [],
        buttons: Array.from({ length: 8 }, () => ({ pressed: false, touched: false, value: 0 })) };
      introPress(1, 6, true);
    },
    connect: 1, then: 'runs',
  },
  { what: 'button 3 of the first pad pressed while its button 0 is held', move: () => introPress(0, 3, true), then: 'ends' },
  { what: 'button 3 of the first pad let go', move: () => introPress(0, 3, false), then: 'stays ended' },
  { what: 'button 6 of the second pad let go', move: () => introPress(1, 6, false), then: 'stays ended' },
  { what: 'button 6 of the second pad pressed', move: () => introPress(1, 6, true), then: 'plays again' },
];

async function gamepad(browser, url) {
  const page = await openPage(browser, url, { before: fakePads });
  await waitForFrames(page, 20);
  for (const step of padSteps) {
    const before = await page.evaluate(() => window.introShown.length);
    if (step.move) await page.evaluate(step.move);
    if (step.connect !== undefined)
      await page.evaluate((pad) => dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: introPads[pad] })), step.connect);
    await page.waitForTimeout(400);
    const seen = await page.evaluate((n) => ({
      shown: window.introShown.slice(n),
      ended: /^The intro has ended\.\s*Play again$/.test(document.body.innerText),
      reads: window.introPadReads,
    }), before);
    const label = `${step.what}: it ${step.then}`;
    const fresh = seen.shown.length > 0 && seen.shown[0].n === 0;
    const verdict = {
      'runs': !seen.ended && seen.shown.length > 10 && !fresh,
      'ends': seen.ended,
      'stays ended': seen.ended && seen.shown.length === 0,
      'plays again': !seen.ended && fresh && seen.shown.length > 10,
    }[step.then];
    check(verdict, `${label}, but ${seen.ended ? 'it has ended' : 'it is running'} after ${seen.shown.length} frames` +
      (seen.shown.length ? ` from frame ${seen.shown[0].n}` : ''));
    check(step !== padSteps[0] || seen.reads === 0, `the pads were read ${seen.reads} times before gamepadconnected`);
    console.log(`${label}: ${seen.shown.length} frames shown`);
  }
  // Once an animation frame: the page's reads against the browser's frames.
  const rate = await page.evaluate(() => new Promise((resolve) => {
    const reads = window.introPadReads;
    let frames = 0;
    const count = () => {
      if (++frames < 60) return requestAnimationFrame(count);
      resolve({ frames, reads: window.introPadReads - reads });
    };
    requestAnimationFrame(count);
  }));
  check(Math.abs(rate.reads - rate.frames) <= 2, `the pads were read ${rate.reads} times over ${rate.frames} animation frames`);
  console.log(`the pads read ${rate.reads} times over ${rate.frames} animation frames`);
  await page.context().close();
}

// --- in a frame of another page ------------------------------------------------------

async function embedded(browser, url) {
  const page = await openPage(browser, url + 'host.html', {
    serve: {
      at: '**/host.html',
      page: '<!DOCTYPE html><p>A page that holds the intro</p><iframe src="index.html" allow="fullscreen" width="640" height="400"></iframe>' +
        '<script>window.told = []; addEventListener("message", (e) => told.push(e.data));</script>',
    },
  });
  await page.waitForFunction(() => document.querySelector('iframe') !== null);
  const frame = page.frames().find((f) => f !== page.mainFrame());
  await frame.waitForFunction(() => window.introShown.length >= 10, null, { timeout: 20000 });
  await page.keyboard.press('a'); // to the holding page, which has the focus
  await page.waitForTimeout(300);
  const before = await frame.evaluate(() => window.introShown.length);
  await page.waitForTimeout(200);
  check(await frame.evaluate(() => window.introShown.length) > before + 5, 'a key to the holding page ended the intro');
  await page.evaluate(() => document.querySelector('iframe').focus());
  await page.keyboard.press('a');
  await page.waitForTimeout(400);
  const told = await page.evaluate(() => window.told);
  const text = await frame.evaluate(() => document.body.innerText);
  check(/The intro has ended/.test(text), `after focus and a key the frame says ${JSON.stringify(text)}`);
  check(told.length === 1 && told[0] && told[0].intro === 'ended', `the holding page was told ${JSON.stringify(told)}`);
  console.log(`a key before focus went to the holding page; after focus one ended the intro, and the holding page was told ${JSON.stringify(told)}`);
  await page.context().close();
}

// --- the filter's forms: SIMD by default (frames), serial when asked or missing ----

async function filter(browser, url, native) {
  await frames(browser, url + '?filter=serial', native, { form: 'serial', ms: 1500 });
  await frames(browser, url, native, {
    form: 'serial', ms: 1500,
    before: () => { WebAssembly.validate = () => false; }, // an engine without SIMD
  });
}

async function main() {
  const cases = { frames, stalls, keys, screenshots, clicks, environments, file, phone, ending, gamepad, embedded, filter };
  if (!cases[which]) throw new Error(`unknown case ${which}`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-page-'));
  const { server, url } = await startServer();
  let browser;
  try {
    const native = ['frames', 'screenshots', 'file', 'ending', 'filter'].includes(which) ? nativeFrames(folder) : null;
    browser = await chromium.launch({
      executablePath: chromiumPath(),
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'],
    });
    await cases[which](browser, url, native);
  } finally {
    if (browser) await browser.close();
    server.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  for (const f of failures) console.error('FAIL: ' + f);
  if (failures.length === 0) console.log(`${which}: all checks held`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

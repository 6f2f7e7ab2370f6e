// The page's own script, run by intro.html once it has unpacked it with
// say(text), the program's script (glue), the program and the filter's SIMD
// form. It shows the frames, passes on the keys and taps, and starts the
// program again when asked to after the end.
'use strict';
var message = document.getElementById('message');
var canvas = document.getElementById('picture');
var hint = document.getElementById('hint');
var again = document.getElementById('again');
var display = canvas.getContext && canvas.getContext('2d');
if (!display)
  return say('This browser cannot draw on a canvas, which the intro needs.');
addEventListener('error', failed);
addEventListener('unhandledrejection', failed);
function failed() {
  say('The intro stopped with an error. Reloading the page may help.');
}

// The frame as it comes, then repeated a whole number of times (nearest
// neighbour), then one smooth step down to its size in device pixels: every
// source pixel keeps a solid core and only the line where two meet is
// blended, so no row or column is thicker than its neighbour.
function canvasOf(width, height) {
  var c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  return c;
}
var frame = canvasOf(320, 200);
var frameContext = frame.getContext('2d');
var image = frameContext.createImageData(320, 200);
var repeated = canvasOf(320, 200);
var repeatedContext = repeated.getContext('2d');
var deviceWidth = 0, deviceHeight = 0, placed = '';

// What the program's platform (page.js) calls. layoutOf(width, height) is
// the program's rule for the picture's place (web_platform.cpp).
var ended = false;
var page = {
  graphics: false,
  keys: 0,
  setMode: function (graphics, layoutOf) {
    page.graphics = graphics;
    if (!graphics) return end();
    page.layoutOf = layoutOf;
    message.hidden = true;
    canvas.hidden = false;
    hint.hidden = !(navigator.maxTouchPoints > 0) || tapped;
    placed = '';
    place();
  },
  // An observer, such as the tests, may watch every frame shown, told as
  // soon as it is chosen.
  show: function (rgba, number) {
    if (typeof window.introWatch === 'function') window.introWatch(number, rgba);
    image.data.set(rgba);
    frameContext.putImageData(image, 0, 0);
    draw();
  },
};

// The window's size in device pixels: exact where the browser reports it,
// unless the report disagrees with the ratio (an emulated one, as in the
// developer tools, does not reach it).
function measure(entry) {
  var ratio = devicePixelRatio;
  var width = Math.round(entry.contentRect.width * ratio);
  var height = Math.round(entry.contentRect.height * ratio);
  var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  if (box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1) {
    width = box.inlineSize;
    height = box.blockSize;
  }
  deviceWidth = width;
  deviceHeight = height;
  if (page.graphics) place();
}
if (typeof ResizeObserver === 'function') {
  var sizing = new ResizeObserver(function (entries) { measure(entries[0]); });
  try {
    sizing.observe(document.documentElement, { box: 'device-pixel-content-box' });
  } catch (e) {
    sizing.observe(document.documentElement);
  }
} else {
  var fromWindow = function () { measure({ contentRect: { width: innerWidth, height: innerHeight } }); };
  addEventListener('resize', fromWindow);
  fromWindow();
}

// The canvas covers the window one to one in device pixels, so that the
// picture's place is exact in them; the picture is drawn into it at that
// place, on black.
var picture = [0, 0, 0, 0];
function place() {
  var key = deviceWidth + ' ' + deviceHeight;
  if (key === placed) return;
  placed = key;
  var layout = page.layoutOf(deviceWidth, deviceHeight);
  canvas.width = deviceWidth;
  canvas.height = deviceHeight;
  display.fillStyle = '#000';
  display.fillRect(0, 0, deviceWidth, deviceHeight);
  picture = [layout[0], layout[1], layout[2], layout[3]];
  repeated.width = 320 * layout[4];
  repeated.height = 200 * layout[5];
  placeHint();
  draw();
}

function draw() {
  var exact = repeated.width === picture[2] && repeated.height === picture[3];
  repeatedContext.imageSmoothingEnabled = false;
  repeatedContext.drawImage(frame, 0, 0, repeated.width, repeated.height);
  display.imageSmoothingEnabled = !exact;
  display.imageSmoothingQuality = 'low'; // bilinear: two source pixels at most
  display.drawImage(repeated, picture[0], picture[1], picture[2], picture[3]);
}

// The hint fills the band below the picture, or the one to its right, in CSS
// pixels, kept off the picture's own; where neither has room, it is not shown.
function placeHint() {
  var ratio = devicePixelRatio;
  var below = Math.ceil((picture[1] + picture[3]) / ratio), right = Math.ceil((picture[0] + picture[2]) / ratio);
  var width = deviceWidth / ratio, height = deviceHeight / ratio;
  var band = picture[1] >= picture[0] ? [0, below, width, height - below] : [right, 0, width - right, height];
  hint.style.visibility = band[2] >= 120 && band[3] >= 64 ? '' : 'hidden';
  ['left', 'top', 'width', 'height'].forEach(function (side, i) { hint.style[side] = band[i] + 'px'; });
}

// The keys that end the intro, as the program's key rule names them
// (page.setCharacterKeys): those that type something, and Esc, the
// function, cursor and editing keys and the keypad; not Shift, Ctrl, Alt,
// Meta, the lock keys, the menu key, Print Screen or Pause alone. After the
// end, Enter plays it again.
var characterKeys = new Set();
page.setCharacterKeys = function (codes) { characterKeys = new Set(codes); };
function givesCharacter(event) {
  if (event.code && event.code !== 'Unidentified') return characterKeys.has(event.code);
  // A key without a known position counts if it types one character.
  return typeof event.key === 'string' && Array.from(event.key).length === 1;
}
addEventListener('keydown', function (event) {
  if (page.graphics && givesCharacter(event)) {
    page.keys++;
  } else if (ended && event.key === 'Enter' && !event.repeat) {
    event.preventDefault();
    replay();
  }
});

// A tap or click asks for full screen (browsers allow it only in answer to
// a gesture) and, where the browser allows, landscape; once full screen, or
// where the browser cannot give it, the next one ends the intro as a key
// does. After the end, one plays it again.
var tapped = false, refused = false;
addEventListener('click', function (event) {
  if (ended) {
    if (event.target !== again) replay();
    return;
  }
  if (!page.graphics) return;
  hint.hidden = true;
  var root = document.documentElement;
  var enter = root.requestFullscreen || root.webkitRequestFullscreen;
  var canAsk = enter && !refused && (document.fullscreenEnabled || document.webkitFullscreenEnabled);
  if (fullScreen() || (tapped && !canAsk)) {
    page.keys++;
    return;
  }
  tapped = true;
  if (!canAsk) return;
  Promise.resolve(enter.call(root)).then(function () {
    if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
  }).catch(function () {
    if (!fullScreen()) refused = true;
  });
});
again.addEventListener('click', replay);

// A game controller's button ends the intro as a key does and, after the
// end, plays it again. Browsers tell of no button, so the pads are read once
// an animation frame, and only from the first gamepadconnected on: a visitor
// without one pays nothing. A press is a button going from up to down, per
// pad and button, so one already down when its pad is first read (held since
// before the page started) or when the intro ends does nothing until it is
// let go and pressed again. Sticks do nothing, nor do the analog triggers of
// a pad in the standard layout (its buttons 6 and 7), as on the desktop: a
// resting thumb or finger is not a key. buttonsDown holds, by the pad's
// index, whether each of its buttons was down at the last reading.
var buttonsDown = [];
function readPads() {
  var pads = navigator.getGamepads(), pressed = false;
  for (var i = 0; i < pads.length; ++i) {
    var pad = pads[i];
    if (!pad || !pad.connected) continue;
    var before = buttonsDown[pad.index];
    var now = pad.buttons.map(function (button, b) {
      return button.pressed && !(pad.mapping === 'standard' && (b === 6 || b === 7));
    });
    if (before && now.some(function (down, b) { return down && !before[b]; })) pressed = true;
    buttonsDown[pad.index] = now;
  }
  if (pressed && page.graphics) page.keys++;
  else if (pressed) replay();
  requestAnimationFrame(readPads);
}
var readingPads = false;
addEventListener('gamepadconnected', function () {
  if (!readingPads) requestAnimationFrame(readPads);
  readingPads = true;
});
// Another pad may take the index of one unplugged: it starts afresh.
addEventListener('gamepaddisconnected', function (event) { buttonsDown[event.gamepad.index] = undefined; });

function fullScreen() {
  return document.fullscreenElement || document.webkitFullscreenElement;
}

// The end: out of full screen, one line and the control that plays it
// again; a page that holds this one in a frame is told.
function end() {
  ended = true;
  if (fullScreen()) {
    var leave = document.exitFullscreen || document.webkitExitFullscreen;
    Promise.resolve(leave.call(document)).catch(function () {});
  }
  say('The intro has ended.');
  message.append(again);
  again.hidden = false;
  again.focus();
  if (parent !== window) parent.postMessage({ intro: 'ended' }, '*');
}

// A run is a fresh instance of the program, as a new load of the page makes.
// The filter's SIMD form goes with it where the engine validates it, unless
// the address asks for the serial form (?filter=serial).
var simdForm = null;
function start() {
  page.keys = 0;
  new Function('Module', glue)({ page: page, wasm: program, simdFilter: simdForm });
}
function replay() {
  if (!ended) return;
  ended = false;
  again.hidden = true;
  start();
}
var serial = /[?&]filter=serial(&|$)/.test(location.search) || !WebAssembly.validate(simd);
(serial ? Promise.resolve(null) : WebAssembly.compile(simd)).catch(function () { return null; }).then(function (form) {
  simdForm = form;
  document.documentElement.dataset.filter = form ? 'simd' : 'serial';
  start();
});

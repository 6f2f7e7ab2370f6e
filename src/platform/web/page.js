// The platform's calls into the page, linked into the program's script by
// emcc (--js-library). They reach the page's own script (screen.js) through
// Module.page, which it hands to every run of the program.
mergeInto(LibraryManager.library, {
  // Emscripten's own Asyncify runtime, which this build does not use (see
  // page_wait_for_animation_frame), left out of the program's script.
  $Asyncify__deps: [],
  $Asyncify: {},
  page_set_mode: function (graphics) {
    Module.page.setMode(graphics !== 0, function (width, height) {
      var at = _page_layout(width, height) >> 2;
      return HEAP32.subarray(at, at + 6);
    });
  },
  page_show_frame: function (pixels, number) {
    Module.page.show(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4), number);
  },
  page_keys_waiting: function () {
    return Module.page.keys;
  },
  page_take_key: function () {
    if (Module.page.keys > 0) Module.page.keys--;
  },
  page_set_character_keys: function (codes) {
    var text = ''; // ASCII names: the small runtime has no UTF8ToString
    for (var at = codes; HEAPU8[at]; ++at) text += String.fromCharCode(HEAPU8[at]);
    Module.page.setCharacterKeys(text.split(' '));
  },
  // Asyncify's own protocol, which the small runtime lacks: the first call
  // unwinds main into room (its header, then size - 8 bytes for main's
  // locals) and returns to the browser; on the next animation frame main is
  // called again and rewinds to here, where the second call returns.
  page_wait_for_animation_frame: function (room, size) {
    if (Module.rewinding) {
      Module.rewinding = false;
      _asyncify_stop_rewind();
      return;
    }
    HEAP32[room >> 2] = room + 8;
    HEAP32[(room + 4) >> 2] = room + size;
    _asyncify_start_unwind(room);
    queueMicrotask(_asyncify_stop_unwind); // once main has returned
    requestAnimationFrame(function () {
      Module.rewinding = true;
      _asyncify_start_rewind(room);
      _main();
    });
  },
});

// The platform's calls into the page, linked into the program's script by
// emcc (--js-library). They reach the page's own script through
// Module.page, which index.html sets up before the program loads.
mergeInto(LibraryManager.library, {
  page_set_mode: function (graphics) {
    Module.page.setMode(graphics !== 0);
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
    Module.page.setCharacterKeys(UTF8ToString(codes).split(' '));
  },
  page_wait_for_animation_frame__deps: ['$Asyncify'],
  page_wait_for_animation_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      requestAnimationFrame(function () { wakeUp(); });
    });
  },
});

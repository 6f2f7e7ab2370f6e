// Where the 320x200 picture goes on a screen of any size, and how it is
// enlarged so that its pixels stay crisp and even.
#pragma once

struct screen_rect {
    int x, y, width, height;
};

// The largest 4:3 rectangle that fits the screen, centred: each of the 320x200
// pixels 1.2 times as tall as wide, as on the original display. Empty when the
// screen is.
screen_rect fit_picture(int screen_width, int screen_height);

struct scale_factors {
    int x, y;
};

// The whole-number factors for the nearest-neighbour step: the smallest with
// which 320x200 covers the picture in both directions. The linear step after it
// then only shrinks, by less than one enlarged pixel, so every source pixel
// keeps a solid core and only its edges are blended.
scale_factors prescale_factors(int picture_width, int picture_height);

struct window_size {
    int width, height;
};

// A window for a screen whose usable area (less panels and docks) is as
// given: the largest whole multiple of 320x240 that leaves a tenth of each
// side free, for the window's frame and some of the desktop; 320x240 at least.
window_size default_window_size(int usable_width, int usable_height);

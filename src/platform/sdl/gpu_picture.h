// The GPU path: only the 320x200 frame goes to the graphics card each frame.
// There it is enlarged by whole numbers with nearest-neighbour sampling into a
// texture of its own (prescale_factors), and that is drawn to its 4:3 place
// with linear filtering: the two steps that enlarge.h does on the processor,
// so the picture is the same, crisp and even.
#pragma once

#include <SDL.h>

#include <string>

#include "host/letterbox.h"

struct gpu_picture {
    SDL_Renderer* renderer;
    SDL_Texture* frame;    // 320x200, the palette's colours
    SDL_Texture* enlarged; // the frame times the whole-number factors, drawn by the GPU
    scale_factors factors; // of enlarged
};

// An accelerated SDL renderer for the window. Unless forced, one that draws
// through OpenGL on a software rasteriser does not count. False, with the
// reason in why and nothing kept, where there is none.
bool open_gpu_picture(gpu_picture& gpu, SDL_Window* window, bool forced, std::string& why);

// Draws 320x200 pixels of 0xFFRRGGBB and shows them.
void draw_on_gpu(gpu_picture& gpu, const std::uint32_t* pixels);

// After the renderer lost its textures (SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET).
void forget_gpu_textures(gpu_picture& gpu);

void close_gpu_picture(gpu_picture& gpu);

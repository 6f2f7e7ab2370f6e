/*
 * Draws each frame in two passes through an SDL renderer: the pixels go up into one texture, are
 * drawn enlarged into a second, and that one is drawn into the window on black. open_gpu_picture
 * must succeed before draw_on_gpu, which needs the renderer but makes either texture itself when
 * it is missing. That is why forget_gpu_textures can be called between frames. close_gpu_picture
 * also cleans up after an opening that stopped halfway.
 */
#include "gpu_picture.h"

#include <SDL_opengl.h>

#include <cstring>

#include "core/platform.h"
#include "software_rasteriser.h"

namespace {

// OpenGL's name for the rasteriser behind an SDL renderer that draws through
// it, read in the renderer's own context, current after its creation; null
// for renderers of other kinds.
const char* gl_renderer_string(const SDL_RendererInfo& info)
{
    // The prefix takes in SDL's "opengles2" as well as "opengl"; the context belongs to the
    // renderer, so this may only be asked after SDL_CreateRenderer.
    if (std::strncmp(info.name, "opengl", 6) != 0)
        return nullptr;
    using get_string = const GLubyte*(APIENTRY*)(GLenum);
    const auto gl_get_string = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
    if (gl_get_string == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(gl_get_string(GL_RENDERER));
}

bool make_frame_texture(gpu_picture& gpu)
{
    gpu.frame =
        SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
    if (gpu.frame == nullptr)
        return false;
    SDL_SetTextureBlendMode(gpu.frame, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(gpu.frame, SDL_ScaleModeNearest);
    return true;
}

// The enlargement for a picture at place, made anew when its factors change.
bool prepare_enlarged(gpu_picture& gpu, const screen_rect& place)
{
    const scale_factors factors = prescale_factors(place.width, place.height);
    if (gpu.enlarged != nullptr && factors.x == gpu.factors.x && factors.y == gpu.factors.y)
        return true;
    if (gpu.enlarged != nullptr)
        SDL_DestroyTexture(gpu.enlarged);
    // Factors of 4 and 5, for instance, give a texture of 1280x1000. Should this fail, enlarged is
    // null and the next frame tries again.
    gpu.enlarged = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                     frame_width * factors.x, frame_height * factors.y);
    if (gpu.enlarged == nullptr)
        return false;
    SDL_SetTextureBlendMode(gpu.enlarged, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(gpu.enlarged, SDL_ScaleModeLinear);
    gpu.factors = factors;
    return true;
}

} // namespace

bool open_gpu_picture(gpu_picture& gpu, SDL_Window* window, bool forced, std::string& why)
{
    // Overwrites without releasing, so a picture that is already open has to be closed first.
    gpu = {};
    gpu.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (gpu.renderer == nullptr) {
        why = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(gpu.renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        why = "SDL has no accelerated renderer here";
    } else if (const char* rasteriser = gl_renderer_string(info);
               !forced && rasteriser != nullptr && is_software_rasteriser(rasteriser)) {
        why = std::string("OpenGL runs on the processor (") + rasteriser + ")";
    } else if (!make_frame_texture(gpu)) {
        why = SDL_GetError();
    } else {
        return true;
    }
    // The reason is already copied into why, so SDL calls made while closing cannot change it.
    close_gpu_picture(gpu);
    return false;
}

void draw_on_gpu(gpu_picture& gpu, const std::uint32_t* pixels)
{
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(gpu.renderer, &width, &height) != 0)
        return;
    const screen_rect place = fit_picture(width, height);
    // A picture of no width is skipped, and so is a frame whose textures cannot be made; the next
    // call starts over.
    if (place.width == 0 || (gpu.frame == nullptr && !make_frame_texture(gpu)) || !prepare_enlarged(gpu, place))
        return;
    SDL_UpdateTexture(gpu.frame, nullptr, pixels, frame_width * 4);
    SDL_SetRenderTarget(gpu.renderer, gpu.enlarged);
    SDL_RenderCopy(gpu.renderer, gpu.frame, nullptr, nullptr);
    SDL_SetRenderTarget(gpu.renderer, nullptr);
    // The whole window is cleared because the back buffer's content is undefined after a present,
    // and the picture may not cover it all.
    SDL_SetRenderDrawColor(gpu.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gpu.renderer);
    const SDL_Rect rect = {place.x, place.y, place.width, place.height};
    SDL_RenderCopy(gpu.renderer, gpu.enlarged, nullptr, &rect);
    SDL_RenderPresent(gpu.renderer);
}

void forget_gpu_textures(gpu_picture& gpu)
{
    if (gpu.enlarged != nullptr)
        SDL_DestroyTexture(gpu.enlarged);
    if (gpu.frame != nullptr)
        SDL_DestroyTexture(gpu.frame);
    gpu.enlarged = nullptr;
    gpu.frame = nullptr;
}

void close_gpu_picture(gpu_picture& gpu)
{
    // Textures go first: destroying the renderer frees its textures too, which would leave these
    // pointers dangling.
    forget_gpu_textures(gpu);
    if (gpu.renderer != nullptr)
        SDL_DestroyRenderer(gpu.renderer);
    gpu = {};
}

/*
 * Draws a frame into the window's own surface, remembering between calls which surface and size
 * the bars and the enlargement plan were made for. When either changes, the place is worked out
 * again and the whole window is marked stale. The frame is then enlarged at that place, directly
 * or through the bridge, and sent on. The stale flag carries the need for a full redraw from call
 * to call until a send succeeds.
 */
#include "window_surface.h"

namespace {

// The layouts whose four bytes per pixel are the palette's 0xFFRRGGBB as it
// is: enlarged into them directly. Any other goes through SDL's conversion.
bool takes_palette_pixels(const SDL_Surface* surface)
{
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

bool draw_on_window_surface(window_surface& picture, SDL_Window* window, const std::uint32_t* pixels)
{
    // Asked for on every call, since SDL replaces the surface when the window is resized and the
    // old pointer is then invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return false;
    if (surface != picture.surface || surface->pixels != picture.surface_pixels ||
        surface->w != picture.surface_width || surface->h != picture.surface_height) {
        picture.surface = surface;
        picture.surface_pixels = surface->pixels;
        picture.surface_width = surface->w;
        picture.surface_height = surface->h;
        const screen_rect place = fit_picture(surface->w, surface->h);
        // A place that has only moved keeps its plan, which is made from the size alone.
        if (place.width != picture.place.width || place.height != picture.place.height)
            plan_enlargement(picture.plan, place.width, place.height);
        picture.place = place;
        picture.stale = true;
    }
    const screen_rect& place = picture.place;
    if (picture.stale)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));

    std::uint8_t* corner = static_cast<std::uint8_t*>(surface->pixels) +
                           static_cast<std::ptrdiff_t>(place.y) * surface->pitch +
                           place.x * surface->format->BytesPerPixel;
    if (takes_palette_pixels(surface)) {
        enlarge(picture.plan, pixels, corner, surface->pitch);
    } else {
        picture.bridge.resize(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height));
        enlarge(picture.plan, pixels, reinterpret_cast<std::uint8_t*>(picture.bridge.data()), place.width * 4);
        SDL_ConvertPixels(place.width, place.height, SDL_PIXELFORMAT_RGB888, picture.bridge.data(), place.width * 4,
                          surface->format->format, corner, surface->pitch);
    }

    const SDL_Rect whole = {0, 0, surface->w, surface->h};
    const SDL_Rect rect = {place.x, place.y, place.width, place.height};
    const bool sent = SDL_UpdateWindowSurfaceRects(window, picture.stale ? &whole : &rect, 1) == 0;
    // A failed send leaves the bars due again, so the next call repaints and sends the whole
    // window.
    picture.stale = !sent;
    return sent;
}

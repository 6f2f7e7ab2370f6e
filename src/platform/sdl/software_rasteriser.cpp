#include "software_rasteriser.h"

#include <SDL.h>

#include <cstring>

namespace {

// As they appear in GL_RENDERER, for example "llvmpipe (LLVM 15.0.6, 256 bits)"
// or "Mesa X11 Software Rasterizer". Compared without regard to case.
constexpr const char* software_names[] = {
    "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic", "apple software renderer",
};

bool contains_ignoring_case(const char* text, const char* part)
{
    const std::size_t length = std::strlen(part);
    for (; *text != '\0'; ++text)
        if (SDL_strncasecmp(text, part, length) == 0)
            return true;
    return false;
}

} // namespace

bool is_software_rasteriser(const char* gl_renderer)
{
    for (const char* name : software_names)
        if (contains_ignoring_case(gl_renderer, name))
            return true;
    return false;
}

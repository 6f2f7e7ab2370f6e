// Whether OpenGL is drawn by the processor after all: a renderer that SDL
// calls accelerated may be a software rasteriser, which would spend more of
// the processor on the final smooth step than the software path does.
#pragma once

// True where gl_renderer, OpenGL's GL_RENDERER string, names a rasteriser that
// runs on the processor: Mesa's llvmpipe, softpipe and swrast, SwiftShader,
// Windows' GDI Generic, Apple's software renderer.
bool is_software_rasteriser(const char* gl_renderer);

// What the command line chose for the SDL platform, given before run_intro().
#pragma once

#include "intro_options.h"

void configure_sdl_platform(const intro_options& options);

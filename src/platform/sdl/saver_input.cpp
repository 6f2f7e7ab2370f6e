/*
 * Judges one event at a time, with saver_input carrying the mouse's first place and whether the
 * focus was ever gained from call to call.
 */
#include "saver_input.h"

#include <cstdlib>

bool saver_input_ends(saver_input& input, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: return true;
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& motion = event.motion;
        if (!input.mouse_seen) {
            // Later motions are all measured from this place, so slow drift adds up: from x 100,
            // 104 and 108 pass, 109 ends it.
            input = {true, motion.windowID, motion.x, motion.y, input.focused};
            return false;
        }
        // Onto another of the saver's windows is onto another screen.
        return motion.windowID != input.mouse_window || std::abs(motion.x - input.mouse_x) > saver_motion_allowance ||
               std::abs(motion.y - input.mouse_y) > saver_motion_allowance;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            input.focused = true;
        return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input.focused;
    default: return false;
    }
}

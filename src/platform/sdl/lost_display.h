// A display server that goes away while the intro runs, or a window of it
// destroyed by another program, ends it in one line.
#pragma once

// Where SDL's video driver is x11: a broken connection to the X server, or an
// error the server reports (a window destroyed under the intro), ends the
// process with one line on standard error and exit status 1. With any other
// driver, or where the platform is built without X11, nothing.
void end_on_lost_display(const char* video_driver);

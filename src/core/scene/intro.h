#pragma once

// The entry routine's work: start-up, frame loop, end. When the frame buffer
// cannot be allocated it returns at once, before the display is touched.
void run_intro();

#pragma once

// The entry routine's work: start-up, frame loop, end. False when the frame
// buffer could not be allocated; the display has not been touched then.
bool run_intro();

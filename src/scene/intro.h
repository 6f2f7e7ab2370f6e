#pragma once

void run_intro();  // the entry routine's work: start-up, frame loop, end

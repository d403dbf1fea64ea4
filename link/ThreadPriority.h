#pragma once

// Gives the calling thread a lower share of the cores than the program's main thread, so
// that bulk work (downloads, storing) waits for a core before the windows do. Linux keeps a
// nice value per thread; elsewhere this does nothing.
void LowerCurrentThreadPriority(int niceIncrement = 5);

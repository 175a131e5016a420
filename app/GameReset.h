// One place that puts every game singleton and process-wide global back to its first-use state.
#pragma once

// For tests, benchmarks and tools that run the game more than once in one process; the game
// itself keeps its state until the process ends. Every singleton is dropped (the next use makes
// an empty one) and every global takes the value it has before launch.
void resetGameState();

// Checks the sounds of a content folder with the decoder the desktop plays them with.
#pragma once

#include "data/ContentValidator.h"

#include <string>
#include <vector>

// `files` are the folder's files relative to `root` (as validateShippedFiles walks them). Every
// sound file (.mp3, .ogg, .wav) must have its line in sounds.lock, which the sound tool writes, and
// every line there its file. Each is decoded whole by SDL_mixer at its own rate, mono, and must give
// back exactly the samples the tool made: more would be the encoder's padding, a gap at a loop's
// seam. A looping sound must also run from its last sample into its first without a jump.
// Decoding needs no sound card (SDL's dummy driver) but does need the mixer to itself: with one
// already open in the process it reports that and checks nothing. Appends problems and the names
// it checked (either may be null); true when there is no problem.
bool checkShippedSounds(const std::string& root, const std::vector<std::string>& files, std::vector<Problem>* problems,
                        std::vector<std::string>* checked);

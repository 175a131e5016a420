// Puts the core layer's singletons and process-wide globals back to their first-use state.
#pragma once

// Call after the records are gone (their slots leave the save set as they go); the layers above
// reset theirs first, then this.
void resetCoreState();

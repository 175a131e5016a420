// One lazily created, process-wide instance per game data class.
#pragma once

// Everything that uses these instances runs on the engine's main thread, so there is no locking.
// A class may still be constructed on its own (the content validator reads tables into private
// copies); only instance() is shared.
template <class T>
class Singleton {
public:
    static T* instance() {
        if (!mInstance) mInstance = new T();
        return mInstance;
    }

    static bool hasInstance() { return mInstance != nullptr; }

    // For tests and tools only: the game keeps its instances until the process ends. The next
    // instance() starts from an empty object again.
    static void destroyInstance() {
        T* doomed = mInstance;
        mInstance = nullptr;
        delete doomed;
    }

private:
    static inline T* mInstance = nullptr;
};

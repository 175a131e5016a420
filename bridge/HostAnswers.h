// HostAnswers: brings the host's answers (a purchase's, a video ad's) to the main thread of a running game.
#pragma once

#include <cstddef>
#include <string>

// The device host answers from whatever thread its store or ad network calls back on, and may do so
// before the game has started or after it has stopped; the screens that hear the answers change the
// scene graph and the player record, which only the main thread of a running game may touch. So an
// answer is delivered at once only when it comes on that thread once the frames run and nothing is
// waiting before it; otherwise it waits, in arrival order, for the next frame. An answer outside a
// game's life (before open(), after close()) belongs to no game and is dropped: kept, it would reach
// the next game, which never asked for it. Every function but receive() belongs to the thread that
// runs the frames.
class HostAnswers {
public:
    enum class Kind { Payment, Video };

    // Any thread. Delivered as OrinaxNative's receive functions deliver it, now or at the next frame,
    // or dropped (one log line) when no game is open.
    static void receive(Kind kind, int type, int status, std::string message);

    // A game's life begins, on the calling thread: answers are kept for it from now on, and wait for
    // the first frame, since the screens are still being built.
    static void open();
    // At the start of a frame: delivers, in arrival order, what had to wait.
    static void deliverPending();
    // The game's life ends: what still waits is dropped, and so is every answer until the next open().
    static void close();

    static size_t pendingCount();
};

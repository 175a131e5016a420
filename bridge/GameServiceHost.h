// What the host application offers the game: static methods found by class, name and signature.
#pragma once

#include <cstdint>
#include <string>

// One call to a static method of the host. Names and signatures are the host's own notation
// ("net/orinax/utils/NativeUtils", "(Ljava/lang/String;J)V"), so one host can answer for every
// class the game calls.
struct HostCall {
    std::string classPath;
    std::string method;
    std::string signature;
    // The text argument, for a signature that has one.
    std::string text;
    // The "J" or "I" argument, for a signature that has one; an "I" value always fits 32 bits.
    int64_t number = 0;
};

// The device host answers through its managed runtime, the desktop runner and tests with plain
// objects. A host that lacks a method makes the game's call a no-op, as on a device without it.
class GameServiceHost {
public:
    virtual ~GameServiceHost() = default;

    // Runs the call if the host has that static method and returns true; otherwise does nothing
    // and returns false. `returned` receives the answer of a "()Z" method.
    virtual bool callStatic(const HostCall& call, bool* returned) = 0;
};

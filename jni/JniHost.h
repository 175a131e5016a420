// JniHost: the host application inside a Java virtual machine, reached through its static methods.
#pragma once

#include "bridge/GameServiceHost.h"

#include <jni.h>

// Finds the class, then the static method by name and signature, on the calling thread (attached
// to the machine if it is not yet) and calls it; a class or method the host lacks makes the call a
// no-op returning false, with the lookup's exception cleared. Every local reference a call makes is
// released before it returns, so a long game cannot fill the machine's local reference table. An
// exception the host's method throws is cleared and logged by method name only: the arguments
// (among them the store's key) are never logged.
class JniHost final : public GameServiceHost {
public:
    // The library's load hook keeps the machine and the host classes, found then with the loader
    // that loaded the library (later lookups from a thread the machine did not start would use
    // the system loader, which does not know the host's classes).
    static void load(JavaVM* vm);
    static JavaVM* vm();
    // The calling thread's environment, attaching the thread as a daemon if needed; null without a
    // machine.
    static JNIEnv* env();

    bool callStatic(const HostCall& call, bool* returned) override;
};

// The generic wrappers through which the game calls static methods of the host by name and signature.
#pragma once

#include <cstdint>

class GameServiceHost;

// Each wrapper builds the call for its signature and hands it to the host set here. With no host,
// or a host without the method, a wrapper does nothing and a bool wrapper returns false. Only the
// signatures the game uses are here. Main thread only.
class JniHelpers {
public:
    // Not owned; null removes the host. The host must outlive its use.
    static void setHost(GameServiceHost* host);
    static GameServiceHost* host();

    // "()Z"
    static bool jniCommonBoolCall(const char* method, const char* classPath);
    // "()V"
    static void jniCommonVoidCall(const char* method, const char* classPath);
    // "(Ljava/lang/String;)V"; a null text is passed as an empty one.
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* text);
    // "(Ljava/lang/String;J)V"
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* text, int64_t value);
    // "(Ljava/lang/String;I)V"
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* text, int value);
};

// The generic wrappers through which the game calls static methods of the host by name and signature.
#include "bridge/JniHelpers.h"

#include "bridge/GameServiceHost.h"

namespace {

// Every wrapper below funnels into call(), which packs its arguments into one HostCall for the
// host held in this pointer. The overload picked at the call site fixes the signature string, so
// the C++ argument types decide which host method is asked for.
GameServiceHost* gHost = nullptr;

std::string orEmpty(const char* text) { return text ? text : ""; }

bool call(const char* method, const char* classPath, const char* signature, const char* text, int64_t number,
          bool* returned) {
    if (!gHost) return false;
    HostCall hostCall;
    hostCall.classPath = orEmpty(classPath);
    hostCall.method = orEmpty(method);
    // Not passed through orEmpty because each wrapper gives a literal; a null here would be
    // undefined behaviour in std::string.
    hostCall.signature = signature;
    hostCall.text = orEmpty(text);
    hostCall.number = number;
    return gHost->callStatic(hostCall, returned);
}

}  // namespace

void JniHelpers::setHost(GameServiceHost* host) { gHost = host; }

GameServiceHost* JniHelpers::host() { return gHost; }

bool JniHelpers::jniCommonBoolCall(const char* method, const char* classPath) {
    bool returned = false;
    // A false result can mean the call did not run or the host answered no; callers cannot tell
    // which.
    if (!call(method, classPath, "()Z", nullptr, 0, &returned)) return false;
    return returned;
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* classPath) {
    call(method, classPath, "()V", nullptr, 0, nullptr);
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* classPath, const char* text) {
    call(method, classPath, "(Ljava/lang/String;)V", text, 0, nullptr);
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* classPath, const char* text, int64_t value) {
    call(method, classPath, "(Ljava/lang/String;J)V", text, value, nullptr);
}

// The value is widened to 64 bits in HostCall::number, so only the "I" in the signature tells the
// host it was an int.
void JniHelpers::jniCommonVoidCall(const char* method, const char* classPath, const char* text, int value) {
    call(method, classPath, "(Ljava/lang/String;I)V", text, value, nullptr);
}

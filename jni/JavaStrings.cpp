// Conversions between the host's strings and byte arrays and the game's zero-terminated texts.
#include "jni/JavaStrings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Guards the cached class and the four method ids below, all of which are filled on first use.
// stringMethod is the one place that takes it.
std::mutex gMutex;
// A global reference that is never released: a local one would end with the native call that made
// it, and the cached method ids hold only while the class stays loaded.
jclass gStringClass = nullptr;
// One each: a constructor or getBytes of one shape must never be called with another's arguments.
jmethodID gGetBytes = nullptr;
jmethodID gGetBytesEncoding = nullptr;
jmethodID gNewString = nullptr;
jmethodID gNewStringEncoding = nullptr;

// Called with gMutex already held by stringMethod. It must not lock again, since std::mutex is not
// recursive and the thread would block on itself.
jclass stringClass(JNIEnv* env) {
    if (gStringClass) return gStringClass;
    jclass local = env->FindClass("java/lang/String");
    if (!local) {
        env->ExceptionClear();
        return nullptr;
    }
    gStringClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return gStringClass;
}

// The string class's method, looked up the first time; null (error cleared) when it is missing.
jmethodID stringMethod(JNIEnv* env, jmethodID& cached, const char* name, const char* signature) {
    // Held over both the class and the method lookup. A failed lookup leaves the cache null, so
    // the next call tries again.
    std::lock_guard<std::mutex> lock(gMutex);
    if (cached) return cached;
    jclass cls = stringClass(env);
    if (!cls) return nullptr;
    cached = env->GetMethodID(cls, name, signature);
    if (!cached) env->ExceptionClear();
    return cached;
}

// Null, with the exception cleared, when the host threw (an unknown encoding, say).
template <typename T>
T checked(JNIEnv* env, T result) {
    // The host call has already run as the argument, so its exception is still pending here and
    // would spoil the caller's next JNI call if left.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (result) env->DeleteLocalRef(result);
        return nullptr;
    }
    return result;
}

}  // namespace

extern "C" {

JNIEXPORT char* jbyteArray2cstr(JNIEnv* env, jbyteArray bytes) {
    const jsize length = bytes ? env->GetArrayLength(bytes) : 0;
    // One byte more than the array for the terminator: 3 bytes allocate 4 and text[3] ends them. A
    // null array takes the same path with length 0, so null comes back only when malloc fails.
    auto* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!text) return nullptr;
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text));
    text[length] = '\0';
    return text;
}

JNIEXPORT jbyteArray cstr2jbyteArray(JNIEnv* env, const char* text) {
    const auto length = static_cast<jsize>(text ? std::strlen(text) : 0);
    jbyteArray bytes = env->NewByteArray(length);
    if (!bytes) {
        env->ExceptionClear();
        return nullptr;
    }
    if (length > 0) env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    return bytes;
}

JNIEXPORT jbyteArray javaGetBytes(JNIEnv* env, jstring string) {
    if (!string) return nullptr;
    jmethodID method = stringMethod(env, gGetBytes, "getBytes", "()[B");
    if (!method) return nullptr;
    return checked(env, static_cast<jbyteArray>(env->CallObjectMethod(string, method)));
}

JNIEXPORT jbyteArray javaGetBytesEncoding(JNIEnv* env, jstring string, jstring encoding) {
    if (!string || !encoding) return nullptr;
    jmethodID method = stringMethod(env, gGetBytesEncoding, "getBytes", "(Ljava/lang/String;)[B");
    if (!method) return nullptr;
    return checked(env, static_cast<jbyteArray>(env->CallObjectMethod(string, method, encoding)));
}

JNIEXPORT jstring javaNewString(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return nullptr;
    jmethodID method = stringMethod(env, gNewString, "<init>", "([B)V");
    if (!method) return nullptr;
    // gStringClass is read without the lock: a non-null method means stringMethod has set it under
    // the lock, and it does not change afterwards.
    return checked(env, static_cast<jstring>(env->NewObject(gStringClass, method, bytes)));
}

JNIEXPORT jstring javaNewStringEncoding(JNIEnv* env, jbyteArray bytes, jstring encoding) {
    if (!bytes || !encoding) return nullptr;
    jmethodID method = stringMethod(env, gNewStringEncoding, "<init>", "([BLjava/lang/String;)V");
    if (!method) return nullptr;
    return checked(env, static_cast<jstring>(env->NewObject(gStringClass, method, bytes, encoding)));
}

JNIEXPORT jstring javaNewStringChar(JNIEnv* env, const char* text) {
    // A null text becomes an empty array and so an empty string, not null.
    jbyteArray bytes = cstr2jbyteArray(env, text);
    if (!bytes) return nullptr;
    jstring string = javaNewString(env, bytes);
    env->DeleteLocalRef(bytes);
    return string;
}

}

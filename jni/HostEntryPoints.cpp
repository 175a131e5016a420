// The natives the host application calls: the library's load hook and the two answers it reports.
#include "jni/HostEntryPoints.h"

#include "jni/JavaStrings.h"
#include "jni/JniHost.h"

#include "bridge/HostAnswers.h"

#include "engine/Log.h"

#include <cstdlib>
#include <string>

namespace {

jint intField(JNIEnv* env, jclass cls, jobject data, const char* name) {
    jfieldID field = env->GetFieldID(cls, name, "I");
    if (!field) {
        env->ExceptionClear();
        return 0;
    }
    return env->GetIntField(data, field);
}

// The field's text as UTF-8 (Korean or otherwise), empty when the field is null or missing.
std::string messageField(JNIEnv* env, jclass cls, jobject data) {
    jfieldID field = env->GetFieldID(cls, "message", "Ljava/lang/String;");
    if (!field) {
        env->ExceptionClear();
        return {};
    }
    auto message = static_cast<jstring>(env->GetObjectField(data, field));
    if (!message) return {};
    std::string text;
    jstring utf8 = env->NewStringUTF("UTF-8");
    if (!utf8) {
        env->ExceptionClear();
        return {};
    }
    if (jbyteArray bytes = javaGetBytesEncoding(env, message, utf8)) {
        if (char* copy = jbyteArray2cstr(env, bytes)) {
            text = copy;
            std::free(copy);
        }
    }
    return text;
}

void receive(JNIEnv* env, jobject data, HostAnswers::Kind kind) {
    if (!data) {
        eng::logLine("host: an answer without its data object");
        return;
    }
    // Every reference made here goes with the frame, however many answers the host sends in one call.
    if (env->PushLocalFrame(8) != 0) {
        env->ExceptionClear();
        return;
    }
    jclass cls = env->GetObjectClass(data);
    const jint type = intField(env, cls, data, "type");
    const jint status = intField(env, cls, data, "status");
    std::string message = messageField(env, cls, data);
    env->PopLocalFrame(nullptr);
    HostAnswers::receive(kind, type, status, std::move(message));
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHost::load(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL BEDROCKLY_GAME_NATIVE(nativeSendBuyItem)(JNIEnv* env, jclass, jobject data) {
    receive(env, data, HostAnswers::Kind::Payment);
}

JNIEXPORT void JNICALL BEDROCKLY_GAME_NATIVE(nativeSendVungle)(JNIEnv* env, jclass, jobject data) {
    receive(env, data, HostAnswers::Kind::Video);
}

}

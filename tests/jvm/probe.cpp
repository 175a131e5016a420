// The JVM test's own natives: they reach the loaded game's bridge, notifications and string
// conversions the way its screens and the host's native code do, from inside the same process.
#include "jni/HostEntryPoints.h"
#include "jni/JavaStrings.h"

#include "bridge/NativeUtils.h"
#include "bridge/OrinaxNative.h"
#include "bridge/OrinaxNativeData.h"
#include "config/HostConfig.h"

#include "engine/Director.h"

#include <jni.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// These natives let a Java test drive the bridge and the string helpers, and hand back results it
// can compare. An observer installed by watch turns payment and video notifications into text
// lines in a shared list, which heard returns and empties. So watch has to run before whatever is
// to be heard, and on the thread that is to count as the main one. The string functions send text
// through byte arrays and C strings to show whether it survives.
constexpr const char* kKorean = "광물 채굴 기지";

// Guards gHeard, since a notification may arrive on a different thread from the one calling heard.
std::mutex gMutex;
std::vector<std::string> gHeard;
// Set in watch before the observers are added; they read it without taking the lock.
std::thread::id gMainThread;
// Only its address matters: it identifies the observer to the notification center.
int gWatcher = 0;

std::string text(JNIEnv* env, jstring s) {
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // The characters are copied before the release below, after which the pointer is no longer
    // valid.
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// Sign-in is asked again before each of the five service calls, so a change midway affects only
// the calls still to come.
void serviceRound(int score) {
    // Asked first, as every screen asks.
    if (NativeUtils::isSignedIn()) NativeUtils::unlockAchievement(HostConfig::GS_ID_25);
    if (NativeUtils::isSignedIn()) NativeUtils::incrementAchievement(HostConfig::GS_ID_17, 1);
    if (NativeUtils::isSignedIn()) NativeUtils::submitScore(HostConfig::GS_ID_00, score);
    if (NativeUtils::isSignedIn()) NativeUtils::showAchievements();
    if (NativeUtils::isSignedIn()) NativeUtils::showLeaderboards();
}

void adRound() {
    OrinaxNative::getVunAd();
    OrinaxNative::showVunAd();
    OrinaxNative::consumeItem();
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_watch(JNIEnv*, jclass) {
    gMainThread = std::this_thread::get_id();
    for (const char* name : {OrinaxNative::kPaymentNotification, OrinaxNative::kVideoNotification}) {
        // The observer outlives this loop, so it captures its own copy of the name.
        const std::string n = name;
        eng::Director::get().getNotificationCenter().addObserver(&gWatcher, n, [n](eng::Ref* object) {
            // Both notifications must carry an OrinaxNativeData, because this cast does not check
            // the type.
            auto* data = static_cast<OrinaxNativeData*>(object);
            const bool main = std::this_thread::get_id() == gMainThread;
            std::lock_guard<std::mutex> lock(gMutex);
            // With type 2, status 1 and message "ok", the line reads: name, then "2 1 [ok] main".
            gHeard.push_back(n + " " + std::to_string(data->type) + " " + std::to_string(data->status) + " [" +
                             data->message + "] " + (main ? "main" : "another thread"));
        });
    }
}

JNIEXPORT jobjectArray JNICALL Java_net_orinax_bedrockly_Probe_heard(JNIEnv* env, jclass) {
    std::vector<std::string> heard;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Swapping empties the list under the lock and leaves the JNI work outside it; a second
        // call returns only lines added since.
        heard.swap(gHeard);
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(heard.size()), stringClass, nullptr);
    for (size_t i = 0; i < heard.size(); ++i) {
        jstring s = javaNewStringChar(env, heard[i].c_str());
        env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
        // Local references otherwise last until the native method returns, so a long list would
        // pile them up.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringClass);
    return out;
}

JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_buy(JNIEnv* env, jclass, jstring productId) {
    OrinaxNative::payment(text(env, productId), "");
}

JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_serviceCalls(JNIEnv*, jclass, jint score) { serviceRound(score); }

JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_adCalls(JNIEnv*, jclass) { adRound(); }

JNIEXPORT jboolean JNICALL Java_net_orinax_bedrockly_Probe_signedIn(JNIEnv*, jclass) {
    return NativeUtils::isSignedIn() ? JNI_TRUE : JNI_FALSE;
}

// Each round submits its own index as the score when signed in: n = 3 sends 0, 1 and 2.
JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_manyCalls(JNIEnv*, jclass, jint n) {
    for (int i = 0; i < n; ++i) {
        serviceRound(i);
        adRound();
        OrinaxNative::payment("drill_star_2", "");
    }
}

JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_manyAnswers(JNIEnv* env, jclass cls, jobject data, jint n) {
    // Calls the game's JNI entry point as a plain C++ function, passing this probe's class and the
    // same data object every time.
    for (int i = 0; i < n; ++i) BEDROCKLY_GAME_NATIVE(nativeSendVungle)(env, cls, data);
}

JNIEXPORT void JNICALL Java_net_orinax_bedrockly_Probe_vAddComplite(JNIEnv*, jclass, jint type) {
    OrinaxNative::vAddComplite(type);
}

JNIEXPORT jstring JNICALL Java_net_orinax_bedrockly_Probe_nativeText(JNIEnv* env, jclass) {
    return javaNewStringChar(env, kKorean);
}

JNIEXPORT jboolean JNICALL Java_net_orinax_bedrockly_Probe_isNativeText(JNIEnv* env, jclass, jstring s) {
    jstring utf8 = env->NewStringUTF("UTF-8");
    jbyteArray bytes = javaGetBytesEncoding(env, s, utf8);
    char* copy = jbyteArray2cstr(env, bytes);
    // A null copy counts as different text, and the free below accepts null.
    const bool same = copy && std::strcmp(copy, kKorean) == 0;
    std::free(copy);
    env->DeleteLocalRef(bytes);
    env->DeleteLocalRef(utf8);
    return same ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_net_orinax_bedrockly_Probe_roundTrip(JNIEnv* env, jclass, jstring s, jstring encoding) {
    jbyteArray bytes = javaGetBytesEncoding(env, s, encoding);
    char* copy = jbyteArray2cstr(env, bytes);
    // Only a pointer is passed, so the length has to come from the terminator; encodings that put
    // zero bytes inside text, such as UTF-16 for Latin letters, cannot make this round trip whole.
    jbyteArray again = cstr2jbyteArray(env, copy);
    std::free(copy);
    jstring out = javaNewStringEncoding(env, again, encoding);
    env->DeleteLocalRef(bytes);
    env->DeleteLocalRef(again);
    return out;
}

// The same round trip as above, through the helpers that take no encoding name.
JNIEXPORT jstring JNICALL Java_net_orinax_bedrockly_Probe_roundTripDefault(JNIEnv* env, jclass, jstring s) {
    jbyteArray bytes = javaGetBytes(env, s);
    char* copy = jbyteArray2cstr(env, bytes);
    jbyteArray again = cstr2jbyteArray(env, copy);
    std::free(copy);
    jstring out = javaNewString(env, again);
    env->DeleteLocalRef(bytes);
    env->DeleteLocalRef(again);
    return out;
}

JNIEXPORT jboolean JNICALL Java_net_orinax_bedrockly_Probe_unknownEncodingIsNull(JNIEnv* env, jclass, jstring s) {
    jstring encoding = env->NewStringUTF("NO-SUCH-ENCODING");
    jbyteArray bytes = javaGetBytesEncoding(env, s, encoding);
    // A null result is not enough: an exception left pending would be thrown in Java as soon as
    // this method returned.
    const bool ok = bytes == nullptr && !env->ExceptionCheck();
    env->DeleteLocalRef(encoding);
    return ok ? JNI_TRUE : JNI_FALSE;
}

}

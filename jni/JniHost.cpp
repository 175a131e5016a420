// JniHost: the host application inside a Java virtual machine, reached through its static methods.
#include "jni/JniHost.h"

#include "config/HostConfig.h"

#include "engine/Log.h"

#include <string>
#include <string_view>

namespace {

JavaVM* gVm = nullptr;
// Global references to the host classes found at load; null when the host has no such class.
jclass gGameClass = nullptr;
jclass gServiceClass = nullptr;

// Pops every local reference made since it was pushed, whatever way the call leaves.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(8) == 0) {
        if (!pushed_) env_->ExceptionClear();
    }
    ~LocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    bool pushed() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

jclass findGlobal(JNIEnv* env, const char* path) {
    jclass local = env->FindClass(path);
    if (!local) {
        env->ExceptionClear();
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// A local reference, or a cached global one, to the class; null (lookup error cleared) when absent.
jclass hostClass(JNIEnv* env, const std::string& path) {
    if (gGameClass && path == HostConfig::kGameClass) return gGameClass;
    if (gServiceClass && path == HostConfig::kServiceClass) return gServiceClass;
    jclass found = env->FindClass(path.c_str());
    if (!found) env->ExceptionClear();
    return found;
}

// The text turned into a host string; null (error cleared) if the machine is out of memory. The
// machine's own form of UTF-8 differs from UTF-8 only in NUL and characters beyond the first
// plane, which no id, product or key the game sends holds.
jstring hostString(JNIEnv* env, const std::string& text) {
    jstring s = env->NewStringUTF(text.c_str());
    if (!s) env->ExceptionClear();
    return s;
}

}  // namespace

void JniHost::load(JavaVM* vm) {
    gVm = vm;
    JNIEnv* e = env();
    if (!e) return;
    if (!gGameClass) gGameClass = findGlobal(e, HostConfig::kGameClass);
    if (!gServiceClass) gServiceClass = findGlobal(e, HostConfig::kServiceClass);
}

JavaVM* JniHost::vm() { return gVm; }

JNIEnv* JniHost::env() {
    if (!gVm) return nullptr;
    void* e = nullptr;
    const jint got = gVm->GetEnv(&e, JNI_VERSION_1_4);
    if (got == JNI_OK) return static_cast<JNIEnv*>(e);
    if (got != JNI_EDETACHED) return nullptr;
    // A daemon, so a thread of the game never keeps the machine from ending.
    JNIEnv* attached = nullptr;
    if (gVm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
    return attached;
}

bool JniHost::callStatic(const HostCall& call, bool* returned) {
    JNIEnv* e = env();
    if (!e) return false;
    LocalFrame frame(e);
    if (!frame.pushed()) return false;
    jclass cls = hostClass(e, call.classPath);
    if (!cls) return false;
    jmethodID method = e->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str());
    if (!method) {
        e->ExceptionClear();
        return false;
    }

    const std::string_view sig = call.signature;
    if (sig == "()Z") {
        const jboolean answer = e->CallStaticBooleanMethod(cls, method);
        if (returned) *returned = !e->ExceptionCheck() && answer == JNI_TRUE;
    } else if (sig == "()V") {
        e->CallStaticVoidMethod(cls, method);
    } else if (sig == "(Ljava/lang/String;)V") {
        jstring text = hostString(e, call.text);
        if (!text) return false;
        e->CallStaticVoidMethod(cls, method, text);
    } else if (sig == "(Ljava/lang/String;J)V") {
        jstring text = hostString(e, call.text);
        if (!text) return false;
        e->CallStaticVoidMethod(cls, method, text, static_cast<jlong>(call.number));
    } else if (sig == "(Ljava/lang/String;I)V") {
        jstring text = hostString(e, call.text);
        if (!text) return false;
        e->CallStaticVoidMethod(cls, method, text, static_cast<jint>(call.number));
    } else if (sig == "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V") {
        // A purchase: product id, key and extra, one a line; the extra is the rest, newlines and all.
        const size_t first = call.text.find('\n');
        const size_t second = first == std::string::npos ? std::string::npos : call.text.find('\n', first + 1);
        if (second == std::string::npos) return false;
        jstring product = hostString(e, call.text.substr(0, first));
        jstring key = hostString(e, call.text.substr(first + 1, second - first - 1));
        jstring extra = hostString(e, call.text.substr(second + 1));
        if (!product || !key || !extra) return false;
        e->CallStaticVoidMethod(cls, method, product, key, extra);
    } else {
        // A signature this host cannot pass arguments for: as if the method were missing.
        return false;
    }
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        eng::logLine("host: %s threw", call.method.c_str());
    }
    return true;
}

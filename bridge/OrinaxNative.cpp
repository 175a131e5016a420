// OrinaxNative: the store and video-ad calls into the host application, and the way its answers come back.
#include "bridge/OrinaxNative.h"

#include "bridge/GameServiceHost.h"
#include "bridge/JniHelpers.h"
#include "bridge/OrinaxNativeData.h"

#include "config/StoreKey.h"

#include "engine/Director.h"

namespace {

void post(const char* name, int type, int status, const std::string& message) {
    eng::RefPtr<OrinaxNativeData> data(new OrinaxNativeData(type, status, message));
    eng::Director::get().getNotificationCenter().postNotification(name, data.get());
}

}  // namespace

void OrinaxNative::payment(const std::string& productId, const std::string& extra) {
    GameServiceHost* host = JniHelpers::host();
    if (!host) return;
    // A host call carries one text, so the three go in it one a line: product id, key, extra.
    HostCall call;
    call.classPath = kHostClass;
    call.method = "nativeBuyItem";
    call.signature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    call.text = productId + '\n' + kStoreKey + '\n' + extra;
    host->callStatic(call, nullptr);
}

void OrinaxNative::showVunAd() { JniHelpers::jniCommonVoidCall("nativeShowVad", kHostClass); }

void OrinaxNative::getVunAd() { JniHelpers::jniCommonVoidCall("nativeGetVad", kHostClass); }

void OrinaxNative::consumeItem() { JniHelpers::jniCommonVoidCall("nativeConsumeItem", kHostClass, "a"); }

void OrinaxNative::receivePaymentMessage(int type, int status, const std::string& message) {
    post(kPaymentNotification, type, status, message);
}

void OrinaxNative::receiveVunAdComplet(int type, int status, const std::string& message) {
    post(kVideoNotification, type, status, message);
}

void OrinaxNative::vAddComplite(int type) {
    post(kVideoNotification, type, type, type == kAdWatched ? "" : "An ad is not ready play ad");
}

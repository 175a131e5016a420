// OrinaxNative: the store and video-ad calls into the host application, and the way its answers come back.
#pragma once

#include "config/HostConfig.h"

#include <string>

// Every call goes through JniHelpers to a static method of kHostClass; a host without the method
// makes it a no-op, as on a device whose host lacks it. Answers arrive later, on the main thread,
// through the two receive functions, which a stand-in host calls directly and the device host's
// entry points reach through HostAnswers (which brings them to the main thread first).
class OrinaxNative {
public:
    static constexpr const char* kHostClass = HostConfig::kGameClass;
    static constexpr const char* kPaymentNotification = "PAYMENT_DATA";
    static constexpr const char* kVideoNotification = "VUNGLE_COMPLET";

    // Host answers of a video-ad request.
    static constexpr int kAdWatched = 1;
    static constexpr int kAdFailed = 2;
    static constexpr int kAdNotReady = 99;
    static constexpr int kAdReady = 100;

    // The store's public key goes with every purchase; the build's configuration gives it. The
    // host gets the product id, the key and the extra as one text, one a line.
    static void payment(const std::string& productId, const std::string& extra);
    // Plays the loaded video ad.
    static void showVunAd();
    // Asks for a video ad to be loaded.
    static void getVunAd();
    static void consumeItem();

    // Post the host's answer, synchronously, as "PAYMENT_DATA" / "VUNGLE_COMPLET".
    static void receivePaymentMessage(int type, int status, const std::string& message);
    static void receiveVunAdComplet(int type, int status, const std::string& message);
    // The same answer built on this side: status equals type, and any type but 1 says no ad was ready.
    static void vAddComplite(int type);
};

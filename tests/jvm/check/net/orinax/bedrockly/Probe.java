// Natives of the test's own library, which reaches into the loaded game the way its screens do.
package net.orinax.bedrockly;

final class Probe {
    private Probe() {}

    static { System.loadLibrary("bedrockly_probe"); }

    // From now on records every "PAYMENT_DATA" and "VUNGLE_COMPLET" the screens hear, and on which thread.
    static native void watch();
    // "PAYMENT_DATA 0 1 [message] main" lines since the last call.
    static native String[] heard();

    // As the star shop buys: the product id and an empty extra.
    static native void buy(String productId);
    // Every games-service call, each asked first as the screens ask.
    static native void serviceCalls(int score);
    // The ad and consume calls.
    static native void adCalls();
    static native boolean signedIn();
    // n rounds of every call above, in one native frame.
    static native void manyCalls(int n);
    // The ad answer native, called n times in one native frame.
    static native void manyAnswers(HostResult data, int n);
    static native void vAddComplite(int type);

    // A Korean text of the game (UTF-8) as a host string.
    static native String nativeText();
    // True when the string's UTF-8 bytes are that same text.
    static native boolean isNativeText(String text);
    // The string to bytes and back in the named encoding, by way of a native text.
    static native String roundTrip(String text, String encoding);
    // The same in the host's default encoding.
    static native String roundTripDefault(String text);
    // True when an unknown encoding gives null and leaves no exception behind.
    static native boolean unknownEncodingIsNull(String text);
}

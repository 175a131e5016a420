// The game's host class as a small host of our own plays it: every static method the game calls, recorded.
package net.orinax.bedrockly;

public final class bedrockly {
    private bedrockly() {}

    // Exported by the game's library.
    public static native void nativeStart(String assetsDir, String dataDir, String firstScreen);
    public static native String nativeRun(String script);
    public static native boolean nativeStop();
    public static native void nativeSendBuyItem(HostResult data);
    public static native void nativeSendVungle(HostResult data);

    // What the host does inside the game's next request for an ad, on the game's own thread while
    // its frames run: a real host may do anything there, stopping the game included.
    static volatile Runnable insideAdRequest;

    // Called by the game. The key is kept apart, so no recorded line ever holds it.
    static void nativeBuyItem(String productId, String key, String extra) {
        HostLog.keys.add(key);
        HostLog.add("nativeBuyItem " + productId + " [" + extra + "]");
    }

    static void nativeShowVad() { HostLog.add("nativeShowVad"); }

    static void nativeGetVad() {
        HostLog.add("nativeGetVad");
        Runnable inside = insideAdRequest;
        insideAdRequest = null;
        if (inside != null) inside.run();
    }

    static void nativeConsumeItem(String item) { HostLog.add("nativeConsumeItem " + item); }
}

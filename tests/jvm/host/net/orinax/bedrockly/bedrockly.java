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

    // Called by the game. The key is kept apart, so no recorded line ever holds it.
    static void nativeBuyItem(String productId, String key, String extra) {
        HostLog.keys.add(key);
        HostLog.add("nativeBuyItem " + productId + " [" + extra + "]");
    }

    static void nativeShowVad() { HostLog.add("nativeShowVad"); }

    static void nativeGetVad() { HostLog.add("nativeGetVad"); }

    static void nativeConsumeItem(String item) { HostLog.add("nativeConsumeItem " + item); }
}

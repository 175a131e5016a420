// A host class without the methods the game calls (and no games-service class at all): only the natives.
package net.orinax.bedrockly;

public final class bedrockly {
    private bedrockly() {}

    public static native void nativeStart(String assetsDir, String dataDir, String firstScreen);
    public static native String nativeRun(String script);
    public static native boolean nativeStop();
    public static native void nativeSendBuyItem(HostResult data);
    public static native void nativeSendVungle(HostResult data);

    // The full host's hook inside its ad request; this host has no ad request, so it never runs.
    static volatile Runnable insideAdRequest;

    // The purchase's name with another signature: the game must not take it for the one it calls.
    static void nativeBuyItem(String productId) { HostLog.add("nativeBuyItem(String) " + productId); }
}

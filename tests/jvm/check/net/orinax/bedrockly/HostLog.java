// What the game asked of the host, in order, and the host's sign-in switch.
package net.orinax.bedrockly;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

public final class HostLog {
    private HostLog() {}

    public static volatile boolean signedIn = false;
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    // The keys handed with purchases, never printed.
    public static final List<String> keys = Collections.synchronizedList(new ArrayList<>());

    public static void add(String call) { calls.add(call); }

    public static List<String> take() {
        synchronized (calls) {
            List<String> out = new ArrayList<>(calls);
            calls.clear();
            return out;
        }
    }
}

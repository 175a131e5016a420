// The JVM test: this machine loads the game's library and plays the host against it; "full" with
// every host method, "bare" with none. Exits non-zero, naming each failed case, when any fails.
package net.orinax.bedrockly;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class BridgeCheck {
    private static final String KOREAN = "광물 채굴 기지";
    // The game's reward for a watched ad while no notice has said otherwise.
    private static final long AD_STARS = 10;
    private static final long PACK_STARS = 1000;  // the first pack

    private static final List<String> failures = new ArrayList<>();

    private static void expect(String what, Object expected, Object actual) {
        if (!expected.equals(actual)) failures.add(what + ": expected " + expected + ", got " + actual);
    }

    private static void expectTrue(String what, boolean ok) {
        if (!ok) failures.add(what);
    }

    private static List<String> heard() { return Arrays.asList(Probe.heard()); }

    private static long stars() {
        Matcher m = Pattern.compile("\"star\":(-?\\d+)").matcher(bedrockly.nativeRun("dump state"));
        if (!m.find()) throw new IllegalStateException("no star in the state dump");
        return Long.parseLong(m.group(1));
    }

    // The map's leaderboard score of a saved state: all metres times (current quest - 3), in 32 bits.
    private static int mapScore(String state) {
        long metres = 0;
        Matcher m = Pattern.compile("\"meter\":(\\d+)").matcher(state);
        while (m.find()) metres += Long.parseLong(m.group(1));
        Matcher q = Pattern.compile("\"currentQuest\":(-?\\d+)").matcher(state);
        if (!q.find()) throw new IllegalStateException("no current quest in the state dump");
        return (int) (metres * (Long.parseLong(q.group(1)) - 3));
    }

    // True when the call threw the refusal the game gives a host that asks at the wrong moment.
    private static boolean refused(Runnable call) {
        try {
            call.run();
            return false;
        } catch (IllegalStateException e) {
            return true;
        }
    }

    private static List<String> without(List<String> calls, String dropped) {
        List<String> out = new ArrayList<>(calls);
        out.removeIf(c -> c.equals(dropped));
        return out;
    }

    public static void main(String[] args) throws Exception {
        final boolean full = args.length > 0 && args[0].equals("full");
        System.loadLibrary("bedrockly");
        String assets = System.getProperty("bedrockly.assets");
        String key = Files.readString(Path.of(System.getProperty("bedrockly.keyFile")), StandardCharsets.US_ASCII).trim();
        Path data = Files.createTempDirectory("bedrockly-jvm");

        // Answers before the game runs belong to no game: an ad "watched" that nobody asked for
        // must not pay the map's first frame.
        bedrockly.nativeSendBuyItem(new HostResult(0, 1, "다음에 다시"));
        bedrockly.nativeSendVungle(new HostResult(1, 0, null));
        bedrockly.nativeStart(assets, data.toString() + "/", "map");
        Probe.watch();
        long atStartStars = stars();
        bedrockly.nativeRun("frames 1\nwait 0.5");
        expect("answers sent before the start are never heard", List.of(), heard());
        expect("nor paid", atStartStars, stars());

        if (full) {
            List<String> atStart = HostLog.take();
            expectTrue("the map asks for an ad when it is built: " + atStart, atStart.contains("nativeGetVad"));
            expectTrue("signed out, the map submits no score: " + atStart,
                       atStart.stream().noneMatch(c -> c.startsWith("submitScore")));
        }

        // From another thread: kept for the main thread's next frame.
        Thread other = new Thread(() -> bedrockly.nativeSendVungle(new HostResult(99, 0, null)));
        other.start();
        other.join();
        expect("an answer from another thread is not delivered there", List.of(), heard());
        bedrockly.nativeRun("frames 1");
        expect("an answer from another thread is heard on the main thread, a null message empty",
               List.of("VUNGLE_COMPLET 99 0 [] main"), heard());

        // The host stops the game from inside one of its calls, on the game's own thread, and from
        // another thread while the frames run: both refused, the game plays on. So is a run inside
        // the run. No ad is ready, so the map asks for one within 30 s.
        if (full) {
            List<String> inside = new ArrayList<>();
            bedrockly.insideAdRequest = () -> {
                inside.add(refused(() -> bedrockly.nativeStop()) ? "stop refused" : "stopped");
                Thread stopper = new Thread(
                    () -> inside.add(refused(() -> bedrockly.nativeStop()) ? "stop refused" : "stopped"));
                stopper.start();
                try {
                    stopper.join();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
                inside.add(refused(() -> bedrockly.nativeRun("frames 1")) ? "run refused" : "ran");
            };
            bedrockly.nativeRun("wait 31");
            bedrockly.insideAdRequest = null;
            expect("a stop or a run asked for during a run is refused", List.of("stop refused", "stop refused", "run refused"),
                   inside);
            bedrockly.nativeRun("frames 2");
            expect("and the game plays on, its record as it was", atStartStars, stars());
            HostLog.take();
        }

        // The ad through the map: loaded, offered, played, watched, paid once.
        HostLog.take();
        long before = stars();
        bedrockly.nativeSendVungle(new HostResult(100, 0, null));
        bedrockly.nativeRun("tap 20000\nwait 1\ntouch 73 511\nwait 0.5\ntouch 549.5 301\nwait 0.5");
        heard();
        if (full) {
            expectTrue("the view button plays the ad", HostLog.take().contains("nativeShowVad"));
            bedrockly.nativeSendVungle(new HostResult(1, 0, null));
            bedrockly.nativeRun("wait 0.5");
            expect("a watched ad pays its stars", before + AD_STARS, stars());
            bedrockly.nativeRun("wait 3");
            expect("and pays them once", before + AD_STARS, stars());
            // A host that reports the same ad again, or one nobody asked for.
            bedrockly.nativeSendVungle(new HostResult(1, 0, null));
            bedrockly.nativeRun("wait 0.5");
            bedrockly.nativeSendVungle(new HostResult(1, 0, null));
            bedrockly.nativeRun("wait 0.5");
            expect("a watched ad nobody asked for pays nothing", before + AD_STARS, stars());
            heard();
        } else {
            expect("without a host no ad plays and no star is paid", before, stars());
        }

        // After the ad (the map shows their messages over itself), on the main thread of the running game: heard before the native returns.
        bedrockly.nativeSendVungle(new HostResult(2, 0, null));
        expect("a failed ad with a null message", List.of("VUNGLE_COMPLET 2 0 [] main"), heard());
        Probe.vAddComplite(2);
        expect("an ad answer made on this side", List.of("VUNGLE_COMPLET 2 2 [An ad is not ready play ad] main"), heard());

        // The first pack bought through the map's star shop, by touch: the star bar, the pack's
        // button, the dialog's buy button (once the map's messages of the ad have gone); then the
        // host's answer, twice, as a host may send it.
        HostLog.take();
        long beforeBuy = stars();
        bedrockly.nativeRun("wait 2.5\ntap 1/0/5\nwait 0.5\ntap 70/100\nwait 0.3\ntap 70/10000/1013\nwait 0.2");
        if (full) {
            expect("the purchase reaches the host", List.of("nativeBuyItem drill_star_1 []"), HostLog.take());
            expectTrue("with the build's store key", HostLog.keys.size() == 1 && HostLog.keys.get(0).equals(key));
            bedrockly.nativeSendBuyItem(new HostResult(0, 1, null));
            expect("the purchase's answer is heard once", List.of("PAYMENT_DATA 0 1 [] main"), heard());
            bedrockly.nativeRun("wait 0.5");
            expect("the pack's stars are credited", beforeBuy + PACK_STARS, stars());
            bedrockly.nativeSendBuyItem(new HostResult(0, 1, null));
            heard();
            bedrockly.nativeRun("wait 0.5");
            expect("a second answer pays nothing more", beforeBuy + PACK_STARS, stars());
            // OK closes the dialog; the shop's own close leaves the map as it was.
            bedrockly.nativeRun("tap 70/10000/1012\nwait 0.3\ntap 70/200/0/300\nwait 0.3");
        } else {
            bedrockly.nativeRun("frames 10");
            expect("without a store no star is paid", beforeBuy, stars());
        }
        HostLog.take();
        Probe.buy("drill_star_1");
        if (full) {
            expect("the shop's own call, made again, reaches the host", List.of("nativeBuyItem drill_star_1 []"),
                   HostLog.take());
            bedrockly.nativeSendBuyItem(new HostResult(0, 1, null));
            expect("its answer is heard once", List.of("PAYMENT_DATA 0 1 [] main"), heard());
            bedrockly.nativeRun("frames 10");
            expect("and only once", List.of(), heard());
            expect("with no dialog waiting, an answer pays nothing", beforeBuy + PACK_STARS, stars());
        }

        // The games service, signed out then in.
        HostLog.signedIn = false;
        HostLog.take();
        Probe.serviceCalls(-5);
        expectTrue("signed out, nothing but the question reaches the host",
                   without(HostLog.take(), "isSignedIn").isEmpty());
        expect("signed out, as the host says", false, Probe.signedIn());
        HostLog.signedIn = true;
        expect("signed in, as the host says", full, Probe.signedIn());
        HostLog.take();
        Probe.serviceCalls(-5);
        Probe.serviceCalls(Integer.MIN_VALUE);
        if (full) {
            expect("signed in, every call arrives with its arguments, the score sign-extended",
                   List.of("unlockAchievement GS_ID_25", "incrementAchievement GS_ID_17 1", "submitScore GS_ID_00 -5",
                           "showAchievements", "showLeaderboards", "unlockAchievement GS_ID_25",
                           "incrementAchievement GS_ID_17 1", "submitScore GS_ID_00 -2147483648", "showAchievements",
                           "showLeaderboards"),
                   without(HostLog.take(), "isSignedIn"));
        }

        // A long game's worth of calls and answers inside one native frame: with -Xcheck:jni the
        // machine reports any local reference left behind.
        HostLog.take();
        Probe.adCalls();
        if (full) expect("the ad calls", List.of("nativeGetVad", "nativeShowVad", "nativeConsumeItem a"), HostLog.take());
        Probe.manyCalls(2000);
        Probe.manyAnswers(new HostResult(99, 0, "없음"), 500);
        List<String> many = heard();
        expect("every answer of the many is heard", 500, many.size());
        expectTrue("each as sent", many.stream().allMatch(h -> h.equals("VUNGLE_COMPLET 99 0 [없음] main")));
        if (full) expect("every call of the many arrives", 2000 * 9, without(HostLog.take(), "isSignedIn").size());
        else expect("without the methods nothing is called, the look-alike purchase included", List.of(), HostLog.take());

        // Korean text both ways; each run takes the two constructors in the other order first.
        if (full) {
            expect("default encoding round trip", KOREAN, Probe.roundTripDefault(KOREAN));
            expect("named encoding round trip (EUC-KR)", KOREAN, Probe.roundTrip(KOREAN, "EUC-KR"));
        } else {
            expect("named encoding round trip (EUC-KR)", KOREAN, Probe.roundTrip(KOREAN, "EUC-KR"));
            expect("default encoding round trip", KOREAN, Probe.roundTripDefault(KOREAN));
        }
        expect("named encoding round trip (UTF-8)", KOREAN, Probe.roundTrip(KOREAN, "UTF-8"));
        expect("a native UTF-8 text as a host string", KOREAN, Probe.nativeText());
        expectTrue("a host string as native UTF-8", Probe.isNativeText(KOREAN));
        expectTrue("an unknown encoding gives null", Probe.unknownEncodingIsNull(KOREAN));
        expect("a null string gives an empty text", "", Probe.roundTrip(null, "UTF-8"));
        bedrockly.nativeSendBuyItem(null);
        bedrockly.nativeRun("frames 1");
        expect("an answer without its data object is dropped", List.of(), heard());

        String state = bedrockly.nativeRun("dump state");
        expectTrue("the game's saves land at its end", bedrockly.nativeStop());
        expectTrue("a second stop finds no game and says the saves are fine", bedrockly.nativeStop());
        // After the end: answers the next game must never hear.
        bedrockly.nativeSendVungle(new HostResult(100, 0, null));
        bedrockly.nativeSendVungle(new HostResult(1, 0, null));

        // Started again, signed in: the map's own score, and the answer kept since the end.
        HostLog.signedIn = true;
        HostLog.take();
        bedrockly.nativeStart(assets, data.toString() + "/", "map");
        Probe.watch();
        if (full) {
            expect("signed in, the map submits its score", List.of("submitScore GS_ID_00 " + mapScore(state), "nativeGetVad"),
                   without(HostLog.take(), "isSignedIn"));
        }
        long againStars = stars();
        bedrockly.nativeRun("frames 1\nwait 0.5");
        expect("answers sent after the end are not heard in the next game", List.of(), heard());
        expect("nor paid there", againStars, stars());
        expectTrue("the second game's saves land too", bedrockly.nativeStop());

        if (failures.isEmpty()) {
            System.out.println("host bridge (" + args[0] + "): every case passed");
            return;
        }
        for (String f : failures) System.out.println("FAILED: " + f);
        System.exit(1);
    }
}

// RunnerOptions: the desktop runner's command line.
#include "RunnerOptions.h"

#include "InputExcerpt.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the whole of `s` as a decimal number. `strtoll` itself skips leading blanks and takes a
// plus sign, so " 12" and "+12" pass, while "12x" fails because `end` stops at the x. On failure
// `*out` keeps what it held.
bool parseInteger(const char* s, long long* out) {
    // An empty string has to be turned away here: `strtoll` finds no digits in it and leaves `end`
    // on the terminator, which the test below would take for a complete number reading 0.
    if (!s || !*s) return false;
    // `strtoll` sets `errno` on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

} // namespace

// The text is one run of adjacent literals, broken only where `dataFolder` is put in, so the
// reader sees the real folder on this machine. Defaults and ranges are written out by hand here;
// when one changes in RunnerOptions or in the parser below, its line here has to change too.
std::string runnerUsage(const std::string& dataFolder) {
    return "usage: bedrockly [options]\n"
           "  --headless        run without a window (frames as fast as possible)\n"
           "  --assets DIR      folder of the shipped content (default: share/bedrockly/ beside the\n"
           "                    installed runner's folder, else the source tree's assets/)\n"
           "  --data DIR        writable folder for saves and settings (default: $XDG_DATA_HOME/bedrockly/,\n"
           "                    else ~/.local/share/bedrockly/; here " + dataFolder + ")\n"
           "  --lang ko|en      content language (default: from the locale)\n"
           "  --seed N          seed of the game's random draws\n"
           "  --frames N        stop after N frames\n"
           "  --script FILE     run the commands of FILE between frames (see README)\n"
           "  --signed-in 0|1   whether the desktop games service reports the player signed in (default 0)\n"
           "  --ads ready|none|fail  the desktop's stand-in video ads: an ad loads and plays (default), no\n"
           "                    ad is ever ready, or an ad loads but will not play\n"
           "  --store ok|fail|cancel|none  how the desktop's stand-in store answers a purchase, about\n"
           "                    a second later: sold (default), refused with the store's text,\n"
           "                    cancelled, or never\n"
           "  --start title|map|game|center|settings|ending|demo  the first screen: the title (default),\n"
           "                    the planet map, the mining scene (--planet N, 0-4, picks the planet, else\n"
           "                    the saved one), the research centre, the settings over a bare screen, the\n"
           "                    ending credits, or the engine demo\n"
           "  --notice URL      the title's notice page (http or https; default: none, no request)\n"
           "  --keep-aspect     keep the 3:2 design space whole in the window, with bars, instead of\n"
           "                    stretching it to the window\n"
           "  --export FILE     write the whole save (record, owned levels, settings, history) to FILE\n"
           "  --import FILE     check FILE, keep the current save beside it, and take FILE's save\n"
           "  --record FILE     write the session to FILE as it is played (its seed, language and\n"
           "                    options, each touch, key, shake, trip to the background and resize with\n"
           "                    its frame), as a script that --headless --script FILE plays again exactly\n"
           "  --bot             the balance bot plays; --report DIR for its milestones, time series and\n"
           "                    charts. It plays a new game in DIR/data each run (what an earlier run\n"
           "                    left there is cleared), or goes on with the game of --data DIR\n"
           "  --attention S     with --bot: the bot looks at the game once every S game seconds (default\n"
           "                    2, never putting it down) and acts for up to a minute each time\n"
           "  --monkey          play at random (touches, back keys, shakes, waits, trips to the background)\n"
           "                    from the first screen, checking the stored saves against memory after each\n"
           "                    trip; ends with status 1 on the first difference\n"
           "  --hours H         with --bot or --monkey: game hours to play (default 1 for the bot, 10\n"
           "                    for the monkey)\n"
           "  --verbose         the game's trace lines on standard error too (they are always kept in\n"
           "                    bedrockly.log in the data folder; warnings and errors go to both)\n"
           "  --help            show this text\n"
           "In the window: the mouse is the finger, Esc or Backspace the back key, S a shake,\n"
           "F11 full screen on and off.\n";
}

// Works in two steps: the loop takes the words from left to right and checks each value by itself,
// then the tests after it judge the combinations. Those wait for the end so that the order of
// options does not matter. An option given twice keeps its last value, which parseWithSession
// builds on. `o` is filled as the words are met, so after a false return it may hold the options
// read before the bad one.
bool parseRunnerOptions(int argc, const char* const* argv, RunnerOptions* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Moves the loop's own `i` on to the value, so the next turn starts after it. The word is
        // taken whatever it looks like: in "--data --bot" the folder is "--bot" and the bot stays
        // off. On null the error is already set, so the callers just return false.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                *error = std::string("option ") + name + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Shared by the integer options below; each one reads it only after parseInteger has
        // succeeded.
        long long n = 0;
        // `strcmp` gives 0 for equal strings, hence the `!` in each test of this chain. Where
        // several values are allowed, the tests are joined without it: the error comes when the
        // word differs from all of them.
        if (!std::strcmp(a, "--headless")) o->headless = true;
        else if (!std::strcmp(a, "--keep-aspect")) o->keepAspect = true;
        else if (!std::strcmp(a, "--monkey")) o->monkey = true;
        else if (!std::strcmp(a, "--verbose")) o->verbose = true;
        else if (!std::strcmp(a, "--hours")) {
            const char* v = value(a);
            if (!v) return false;
            char* end = nullptr;
            const double h = std::strtod(v, &end);
            // `end == v` catches text with no number in it, and `*end` catches a tail such as the
            // h of "1.5h". The range is written as a negated "inside" test because `strtod` also
            // reads "nan", for which every comparison is false; "h <= 0 || h > 1000" would let it
            // through. Zero is refused since in RunnerOptions it stands for the mode's own
            // default.
            if (end == v || *end != '\0' || !(h > 0 && h <= 1000)) { *error = "--hours takes a number of hours above 0, at most 1000"; return false; }
            o->hours = h;
        }
        else if (!std::strcmp(a, "--attention")) {
            const char* v = value(a);
            if (!v) return false;
            char* end = nullptr;
            const double s = std::strtod(v, &end);
            // Built like the test for --hours, so "nan" and "inf" fail here as well. Both limits
            // are included: 1 and 86400 pass, 0.5 does not.
            if (end == v || *end != '\0' || !(s >= 1 && s <= 86400)) { *error = "--attention takes game seconds from 1 to 86400"; return false; }
            o->attention = s;
        }
        else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) o->help = true;
        else if (!std::strcmp(a, "--bot")) o->bot = true;
        else if (!std::strcmp(a, "--report")) { const char* v = value(a); if (!v) return false; o->reportDir = v; }
        else if (!std::strcmp(a, "--assets")) { const char* v = value(a); if (!v) return false; o->assetsDir = v; }
        else if (!std::strcmp(a, "--data")) { const char* v = value(a); if (!v) return false; o->dataDir = v; }
        else if (!std::strcmp(a, "--script")) { const char* v = value(a); if (!v) return false; o->scriptFile = v; }
        else if (!std::strcmp(a, "--export")) { const char* v = value(a); if (!v) return false; o->exportFile = v; }
        else if (!std::strcmp(a, "--import")) { const char* v = value(a); if (!v) return false; o->importFile = v; }
        else if (!std::strcmp(a, "--notice")) { const char* v = value(a); if (!v) return false; o->notice = v; }
        else if (!std::strcmp(a, "--record")) { const char* v = value(a); if (!v) return false; o->recordFile = v; }
        else if (!std::strcmp(a, "--lang")) {
            const char* v = value(a);
            if (!v) return false;
            if (std::strcmp(v, "ko") && std::strcmp(v, "en")) { *error = "--lang takes ko or en"; return false; }
            o->lang = v;
        } else if (!std::strcmp(a, "--seed")) {
            const char* v = value(a);
            if (!v) return false;
            if (!parseInteger(v, &n)) { *error = "--seed takes an integer"; return false; }
            // A flag of its own is needed because every integer is a possible seed, 0 and negative
            // ones too, so no value of `seed` could mean "not given".
            o->hasSeed = true;
            o->seed = static_cast<long>(n);
        } else if (!std::strcmp(a, "--signed-in")) {
            const char* v = value(a);
            if (!v) return false;
            if (std::strcmp(v, "0") && std::strcmp(v, "1")) { *error = "--signed-in takes 0 or 1"; return false; }
            // The test above leaves just "0" and "1", so the first character settles it.
            o->signedIn = v[0] == '1';
        } else if (!std::strcmp(a, "--ads")) {
            const char* v = value(a);
            if (!v) return false;
            if (std::strcmp(v, "ready") && std::strcmp(v, "none") && std::strcmp(v, "fail")) {
                *error = "--ads takes ready, none or fail";
                return false;
            }
            o->ads = v;
        } else if (!std::strcmp(a, "--store")) {
            const char* v = value(a);
            if (!v) return false;
            if (std::strcmp(v, "ok") && std::strcmp(v, "fail") && std::strcmp(v, "cancel") && std::strcmp(v, "none")) {
                *error = "--store takes ok, fail, cancel or none";
                return false;
            }
            o->store = v;
        } else if (!std::strcmp(a, "--start")) {
            const char* v = value(a);
            if (!v) return false;
            if (std::strcmp(v, "title") && std::strcmp(v, "map") && std::strcmp(v, "game") && std::strcmp(v, "center") &&
                std::strcmp(v, "settings") && std::strcmp(v, "ending") && std::strcmp(v, "demo")) {
                *error = "--start takes title, map, game, center, settings, ending or demo";
                return false;
            }
            o->start = v;
        } else if (!std::strcmp(a, "--planet")) {
            const char* v = value(a);
            if (!v) return false;
            // parseInteger comes first, so `n` is compared only once it holds a number. A typed -1
            // is refused: in RunnerOptions that value means the saved planet and marks the option
            // as not given.
            if (!parseInteger(v, &n) || n < 0 || n > 4) { *error = "--planet takes 0 to 4"; return false; }
            o->planet = static_cast<int>(n);
        } else if (!std::strcmp(a, "--frames")) {
            const char* v = value(a);
            if (!v) return false;
            // 0 is accepted, but -1 is not: it is the default that means no limit, and leaving the
            // option out is the way to ask for it.
            if (!parseInteger(v, &n) || n < 0) { *error = "--frames takes a whole number of frames"; return false; }
            o->frames = n;
        } else {
            *error = "unknown option \"" + inputExcerpt(a) + "\"";
            return false;
        }
    }
    // True when the run is to move a save rather than play. An empty file name counts as not
    // given, here and in the tests below.
    const bool transfer = !o->exportFile.empty() || !o->importFile.empty();
    // Refuses both transfers in one run, and either of them together with a script.
    if (transfer && ((!o->exportFile.empty() && !o->importFile.empty()) || !o->scriptFile.empty())) {
        *error = "--export and --import go alone (with --data, --assets, --lang)";
        return false;
    }
    // Runs after the transfer test, so a line that breaks both rules, such as --monkey with
    // --export and --import, gets the transfer message.
    if (o->monkey && (transfer || !o->scriptFile.empty() || o->bot)) {
        *error = "--monkey goes without --bot, --script, --export and --import";
        return false;
    }
    if (!o->recordFile.empty() && (transfer || o->monkey)) {
        *error = "--record goes without --export, --import and --monkey";
        return false;
    }
    // Being after the loop, this accepts "--planet 2 --start game" as well as the other order.
    // With --planet alone `start` is still "title", so that is refused rather than ignored.
    if (o->planet >= 0 && o->start != "game") {
        *error = "--planet goes with --start game";
        return false;
    }
    return true;
}

namespace {

// What a recording may set: the options that decide what the game does, none that choose files or
// modes of the runner.
const char* const kSessionOptions[] = {"--seed", "--lang", "--start", "--planet", "--signed-in", "--ads", "--store",
                                       "--notice", "--keep-aspect"};

// --keep-aspect is the one plain flag in kSessionOptions. Another flag added to that list has to
// be named here too, or parseWithSession would skip the word after it as its value, without
// checking it against the list.
bool takesValue(const std::string& option) { return option != "--keep-aspect"; }

} // namespace

// Checks the session's words first, then parses them and the command line as one list. The session
// goes in front, and a later option wins: a session of "--seed 7 --lang ko" with "--lang en
// --headless" on the command line gives seed 7, English and no window. If the session check fails,
// `*out` is not touched.
bool parseWithSession(const std::vector<std::string>& session, int argc, const char* const* argv, RunnerOptions* out,
                      std::string* error) {
    // `i` stands on an option's name at the start of each turn, since the check at the end of the
    // loop body steps over values. Whether a value is a good one is left to parseRunnerOptions.
    for (size_t i = 0; i < session.size(); ++i) {
        const std::string& option = session[i];
        bool known = false;
        // Whole words are compared, so a shortened or misspelt option is refused. So is a real one
        // outside the list, such as --data, which keeps a recording from choosing folders or
        // files.
        for (const char* allowed : kSessionOptions) known = known || option == allowed;
        if (!known) {
            *error = "a recording's session line takes only the options that shape the game, not \"" +
                     inputExcerpt(option) + "\"";
            return false;
        }
        // Its value must be on the session line itself, not taken from the command line after it.
        if (takesValue(option) && ++i >= session.size()) {
            *error = "a recording's session line ends before the value of " + option;
            return false;
        }
    }
    // parseRunnerOptions starts at index 1, so slot 0 must be filled even when `argc` is 0;
    // without it the session's first word would be skipped.
    std::vector<const char*> merged{argc > 0 ? argv[0] : "bedrockly"};
    // The list holds pointers into `session`, not copies. That works because `session` is not
    // changed and outlives the call below.
    for (const std::string& word : session) merged.push_back(word.c_str());
    // Starts at 1 because the program's name is already in slot 0; a second one would be read as
    // an unknown option.
    for (int i = 1; i < argc; ++i) merged.push_back(argv[i]);
    *out = RunnerOptions{};
    // The rules on combinations are applied to the merged list, so a session's option and one from
    // the command line can be refused together. `*out` was reset just before, so nothing the
    // caller had in it survives.
    return parseRunnerOptions(static_cast<int>(merged.size()), merged.data(), out, error);
}

// The counterpart of parseWithSession: each option written here is in kSessionOptions, and one
// added here must go there too or the recording will not replay. Seed and language are parameters
// because `o` may hold neither, with `hasSeed` false or `lang` empty. A default run with seed 42
// in Korean gives "--seed 42 --lang ko --start title --signed-in 0 --ads ready --store ok", one
// word to an element.
std::vector<std::string> sessionOptions(const RunnerOptions& o, long seed, const std::string& language) {
    std::vector<std::string> w{"--seed", std::to_string(seed), "--lang", language, "--start", o.start};
    // -1 has to be left out, as the parser takes only 0 to 4. Options that passed the parser have
    // a planet only with `start` "game", so the pair written here is accepted again.
    if (o.planet >= 0) w.insert(w.end(), {"--planet", std::to_string(o.planet)});
    // Written even when they are the defaults, so the recording does not depend on what the
    // defaults are when it is replayed.
    w.insert(w.end(), {"--signed-in", o.signedIn ? "1" : "0", "--ads", o.ads, "--store", o.store});
    if (!o.notice.empty()) w.insert(w.end(), {"--notice", o.notice});
    // Goes in as a single word, matching takesValue.
    if (o.keepAspect) w.push_back("--keep-aspect");
    return w;
}

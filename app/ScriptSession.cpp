// ScriptSession: the script commands a recorded session is written in (--record), and the frame-by-frame check of its states.
#include "ScriptRunner.h"

#include "InputExcerpt.h"
#include "ScriptWords.h"
#include "StateHash.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

using scriptwords::toDouble;
using scriptwords::words;

bool integer(const std::string& s, long long* out) {
    // strtoll reports overflow only through errno, which a success leaves as it was, so an old
    // error must be cleared first. The end pointer then refuses trailing text: "12x" fails, "-12"
    // passes.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') return false;
    *out = v;
    return true;
}

// The length and digit test does the work of an end pointer: sixteen lower-case hex digits fill 64
// bits exactly, so strtoull can neither overflow nor meet a sign or a 0x prefix.
bool hash(const std::string& s, uint64_t* out) {
    if (s.size() != 16 || s.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    *out = std::strtoull(s.c_str(), nullptr, 16);
    return true;
}

bool keyNamed(const std::string& s, eng::KeyCode* out) {
    if (s == "back") *out = eng::KeyCode::Back;
    else if (s == "menu") *out = eng::KeyCode::Menu;
    else return false;
    return true;
}

// A session is at most a few game years of frames; the bound keeps the arithmetic away from overflow.
constexpr double kMaxStallSeconds = 1e9;

} // namespace

// Looks ahead without moving next_, so run later meets the same lines and sessionCommand lets them
// pass. A repeated `session` or `clock` line replaces the earlier one's values.
bool ScriptRunner::readSession(Session* out, std::string* error) const {
    *out = Session{};
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::vector<std::string> w = words(lines_[i]);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string where = "script line " + std::to_string(i + 1) + ": ";
        if (w[0] == "session") {
            out->options.assign(w.begin() + 1, w.end());
        } else if (w[0] == "clock") {
            long long start = 0, offset = 0;
            if (w.size() != 3 || !integer(w[1], &start) || !integer(w[2], &offset) || start < 0 || offset < -86400 ||
                offset > 86400) {
                *error = where + "clock takes the session's start in seconds since 1970 and its offset from UTC in seconds";
                return false;
            }
            out->hasClock = true;
            out->clockStart = start;
            out->utcOffset = offset;
        } else {
            // The first other command ends the header; a `session` or `clock` line below it is
            // left for sessionCommand to refuse.
            break;
        }
    }
    return true;
}

// Takes the words run does not know itself, and the `state` lines finishAfterEnd reads. NotOne
// lets run report an unknown command; Failed means that fail has already set error_ and moved
// next_ past the last line, so nothing more of the script runs.
ScriptRunner::Recorded ScriptRunner::sessionCommand(size_t index, const std::vector<std::string>& w, eng::Director& director) {
    const std::string& cmd = w[0];
    auto failed = [&](const std::string& what) {
        fail(index, what);
        return Recorded::Failed;
    };
    if (cmd == "session" || cmd == "clock") {
        // Read before the launch (readSession); anywhere else they would come too late to act.
        if (started_) return failed(cmd + " goes at the top of the script, before any other command");
    } else if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "cancel") {
        long long id = 0;
        double x = 0, y = 0;
        // The upper bound keeps the touch number within int for the cast below. The number goes to
        // the director as written, apart from the touchId_ count that run uses for its own taps
        // and drags.
        if (w.size() != 4 || !integer(w[1], &id) || id < 0 || id > 1000000 || !toDouble(w[2], &x) || !toDouble(w[3], &y))
            return failed(cmd + " takes a touch number and X Y in design units");
        const eng::Vec2 p{static_cast<float>(x), static_cast<float>(y)};
        const int touch = static_cast<int>(id);
        if (cmd == "press") director.touchBegan(touch, p);
        else if (cmd == "move") director.touchMoved(touch, p);
        else if (cmd == "release") director.touchEnded(touch, p);
        else director.touchCancelled(touch, p);
    } else if (cmd == "keydown" || cmd == "keyup") {
        eng::KeyCode key{};
        if (w.size() != 2 || !keyNamed(w[1], &key)) return failed(cmd + " takes back or menu");
        if (cmd == "keydown") director.keyPressed(key);
        else director.keyReleased(key);
    } else if (cmd == "accel") {
        double x = 0, y = 0, z = 0;
        if (w.size() != 4 || !toDouble(w[1], &x) || !toDouble(w[2], &y) || !toDouble(w[3], &z))
            return failed("accel takes X Y Z in g");
        // Stamped with the game's time, not the machine's, so a replay gives the same stamp at the
        // same frame. accel_ stays as it was, so a later `shake` still starts from the resting
        // value.
        director.acceleration({x, y, z, director.getTotalTime()});
    } else if (cmd == "background" || cmd == "foreground") {
        if (w.size() != 1) return failed(cmd + " takes no argument");
        const std::function<void()>& trip = cmd == "background" ? background_ : foreground_;
        if (trip) trip();
    } else if (cmd == "resize") {
        long long width = 0, height = 0;
        if (w.size() != 3 || !integer(w[1], &width) || !integer(w[2], &height) || width <= 0 || height <= 0 ||
            width > 65536 || height > 65536)
            return failed("resize takes the window's width and height in pixels");
        director.setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    } else if (cmd == "stall") {
        double seconds = 0;
        if (w.size() != 2 || !toDouble(w[1], &seconds) || seconds < 0 || seconds > kMaxStallSeconds)
            return failed("stall takes a number of seconds from 0 to 1e9");
        if (!stall_ || !stall_(seconds)) return failed("stall needs the session's clock: a clock line at the top, or --record");
    } else if (cmd == "state") {
        uint64_t recorded = 0;
        if (w.size() != 2 || !hash(w[1], &recorded)) return failed("state takes the recording's 16-digit state hash");
        if (!stateDump_) return failed("state needs the game's state, which this run does not have");
        // From here on checkFrame compares states. The starting hash is this run's own, and the
        // test below then holds it against the recorded one at once, so a replay that starts out
        // different fails on this line.
        if (!checking_) {
            // The first: the state the recording launched with, or its first after some frames.
            checking_ = true;
            expected_ = stateHash(stateDump_());
            changedAt_ = -1;
        }
        // Say expected_ is A and the state becomes B after frame 10: checkFrame notes 10 and B.
        // `state B` read before frame 11 settles it and B becomes the expected state; `state C`
        // fails, naming frame 10. With no change noted, a hash other than A means that only the
        // recording changed.
        if (changedAt_ >= 0) {
            // This run changed after the last frame; so did the recording, the same way or not.
            if (changedTo_ != recorded && parts(index, changedAt_)) return Recorded::Failed;
            changedAt_ = -1;
        } else if (recorded != expected_ && parts(index, frame_)) {
            return Recorded::Failed;
        }
        expected_ = recorded;
    } else {
        return Recorded::NotOne;
    }
    return Recorded::Done;
}

// The result is true on each call, so that a caller can put it after && and set the error only
// when the states differ. Through fail it also ends the script.
bool ScriptRunner::parts(size_t line, int64_t frame) {
    fail(line, "the replay parts from the recording at frame " + std::to_string(frame) +
                   " (its state is not the one recorded there)");
    return true;
}

// Frames are counted even before the first `state` line, so the number in an error is counted from
// the start of the run. A mismatch is not an error yet: it is noted, and becomes one if the next
// frame ends with the note still there.
bool ScriptRunner::checkFrame() {
    ++frame_;
    if (!checking_) return true;
    // A change the recording did not mark at the frame it came in.
    if (changedAt_ >= 0) return !parts(lastLine_, changedAt_);
    // stateDump_ is known to be set here, because sessionCommand turns checking_ on only after
    // testing for it.
    const uint64_t now = stateHash(stateDump_());
    if (now != expected_) {
        // Only a `state` line read before the next frame can say whether the recording changed too.
        changedAt_ = frame_;
        changedTo_ = now;
    }
    return true;
}

// Goes on from the first line run has not read. After a failed line next_ is already at the end,
// so the loop does nothing.
ScriptRunner::Status ScriptRunner::finishAfterEnd(eng::Director& director) {
    // Only a recording closes with checks that must run whoever ended the game; another script's
    // last lines stay unrun, as they always have.
    while (checking_ && next_ < lines_.size()) {
        const std::vector<std::string> w = words(lines_[next_]);
        if (w.empty() || w[0][0] == '#') {
            ++next_;
            continue;
        }
        // Input or waiting needs a running game, so the first such line ends the reading, and
        // `state` lines after it are not checked.
        if (w[0] != "state" && w[0] != "dump" && w[0] != "quit") break;
        if (w[0] == "quit") return Status::Quit;
        const size_t index = next_++;
        if (w[0] == "state") {
            // This may settle a change noted after the last frame, which is why the final test for
            // one comes after the loop.
            if (sessionCommand(index, w, director) == Recorded::Failed) return Status::Error;
        } else if (w.size() == 2 && w[1] == "state" && stateDump_ && output_) {
            output_(stateDump_() + "\n");
        }
    }
    if (checking_ && changedAt_ >= 0 && parts(lastLine_, changedAt_)) return Status::Error;
    return Status::Finished;
}

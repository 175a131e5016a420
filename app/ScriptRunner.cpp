// ScriptRunner: the runner's script language, one command a line, run between frames.
#include "ScriptRunner.h"

#include "InputExcerpt.h"
#include "ScriptWords.h"

#include "engine/SceneQuery.h"
#include "engine/Scene.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

using scriptwords::toDouble;
using scriptwords::words;

bool toCount(const std::string& s, int64_t* out) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // Numbers beyond 64 bits show up only in errno, which is why it is cleared first. Zero is
    // allowed.
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

// At 60 frames a second this is 6e18 frames, inside the signed 64-bit frame counter with room to
// spare, and a round number to document; nobody waits 3 billion years on purpose.
constexpr double kMaxWaitSeconds = 1e17;
// A finger held on the glass for an hour is a press, not a drag, whatever it is meant to test.
constexpr double kMaxDragSeconds = 3600;

} // namespace

bool ScriptRunner::loadFile(const std::string& path, std::string* error) {
    const std::string quoted = "\"" + inputExcerpt(path) + "\"";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot read script " + quoted + ": " + std::strerror(errno);
        return false;
    }
    // A folder opens like a file on Linux and reads as nothing, which would run an empty script.
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        *error = "script " + quoted + " is a folder, not a file";
        return false;
    }
    // Read as a stream, and no further than a script anyone writes, so a device that never ends
    // (/dev/zero) or a file grown out of all proportion is refused instead of filling the memory.
    std::string text;
    char buffer[16384];
    size_t n = 0;
    while (text.size() <= kLargestScript && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        *error = "cannot read script " + quoted + ": " + std::strerror(readErrno);
        return false;
    }
    if (text.size() > kLargestScript) {
        *error = "script " + quoted + " is larger than " + std::to_string(kLargestScript) + " bytes";
        return false;
    }
    loadText(text);
    return true;
}

void ScriptRunner::loadText(const std::string& text) {
    // Starts the script from the top. Blank lines and comments are stored as well, so that a
    // line's index plus one is its number in the file.
    lines_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline strips only the "\n", so a script saved with "\r\n" breaks would otherwise keep
        // a "\r" at each line's end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

// Takes the index from 0 and reports it from 1. Moving to the end of the script means a later
// run() returns Finished instead of going on after the bad line.
ScriptRunner::Status ScriptRunner::fail(size_t line, const std::string& what) {
    error_ = "script line " + std::to_string(line + 1) + ": " + what;
    next_ = lines_.size();
    return Status::Error;
}

ScriptRunner::Status ScriptRunner::run(eng::Director& director, int64_t* framesToRun) {
    // A caller that went on before a drag's frames were over: the finger lifts where it had got
    // to, or the list under it would wait for that touch for good.
    if (drag_.frames > 0) {
        director.touchEnded(drag_.id, dragPoint());
        drag_ = Drag{};
    }
    while (next_ < lines_.size()) {
        const size_t index = next_++;
        const std::vector<std::string> w = words(lines_[index]);
        if (w.empty() || w[0][0] == '#') continue; // blank lines and comments
        const std::string& cmd = w[0];
        lastLine_ = index;
        if (cmd != "session" && cmd != "clock") started_ = true;
        auto argc = [&](size_t n) { return w.size() == n + 1; };

        if (cmd == "wait") {
            double seconds = 0;
            if (!argc(1) || !toDouble(w[1], &seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
                return fail(index, "wait takes a number of seconds from 0 to 1e17");
            // Whole frames: a wait of S seconds covers the frames whose time falls within it.
            const double frames = std::round(seconds / director.getAnimationInterval());
            // Only a much shorter frame than 1/60 s could take the bound past the frame counter.
            if (!(frames < 0x1p63)) return fail(index, "wait of " + inputExcerpt(w[1]) + " seconds is more frames than the counter holds");
            *framesToRun = static_cast<int64_t>(frames);
            if (*framesToRun > 0) return Status::Advance;
        } else if (cmd == "frames") {
            int64_t n = 0;
            if (!argc(1) || !toCount(w[1], &n)) return fail(index, "frames takes a whole number from 0 to 9223372036854775807");
            *framesToRun = n;
            if (n > 0) return Status::Advance;
        } else if (cmd == "tap") {
            std::vector<int> tags;
            if (!argc(1) || !eng::parseTagPath(w[1], &tags)) return fail(index, "tap takes a tag path such as 12/3");
            eng::Node* n = eng::findByTagPath(director.getRunningScene(), tags);
            if (!n) return fail(index, "no visible node at tag path " + inputExcerpt(w[1]));
            const eng::Vec2 p = eng::nodeCentreInWorld(n);
            const int id = touchId_++;
            director.touchBegan(id, p);
            director.touchEnded(id, p);
        } else if (cmd == "where") {
            // Where a tap of that path would touch, for tools that touch the screen some other way.
            std::vector<int> tags;
            if (!argc(1) || !eng::parseTagPath(w[1], &tags)) return fail(index, "where takes a tag path such as 12/3");
            eng::Node* n = eng::findByTagPath(director.getRunningScene(), tags);
            if (!n) return fail(index, "no visible node at tag path " + inputExcerpt(w[1]));
            const eng::Vec2 p = eng::nodeCentreInWorld(n);
            char line[96];
            std::snprintf(line, sizeof line, "where %s %.2f %.2f\n", w[1].c_str(), static_cast<double>(p.x),
                          static_cast<double>(p.y));
            if (output_) output_(line);
        } else if (cmd == "touch") {
            double x = 0, y = 0;
            if (!argc(2) || !toDouble(w[1], &x) || !toDouble(w[2], &y)) return fail(index, "touch takes X Y in design units");
            const int id = touchId_++;
            const eng::Vec2 p{static_cast<float>(x), static_cast<float>(y)};
            director.touchBegan(id, p);
            director.touchEnded(id, p);
        } else if (cmd == "drag") {
            double v[5] = {};
            bool numbers = argc(5);
            for (size_t k = 0; numbers && k < 5; ++k) numbers = toDouble(w[k + 1], &v[k]);
            if (!numbers || v[4] < 0 || v[4] > kMaxDragSeconds)
                return fail(index, "drag takes X1 Y1 X2 Y2 in design units and a number of seconds from 0 to 3600");
            drag_ = Drag{touchId_++, {static_cast<float>(v[0]), static_cast<float>(v[1])},
                         {static_cast<float>(v[2]), static_cast<float>(v[3])},
                         static_cast<int64_t>(std::round(v[4] / director.getAnimationInterval())), 0};
            director.touchBegan(drag_.id, drag_.from);
            // The finger moves after each frame and lifts with the last; in no time at all it
            // lands, slides and lifts at once.
            if (drag_.frames == 0) {
                director.touchMoved(drag_.id, drag_.to);
                director.touchEnded(drag_.id, drag_.to);
                drag_ = Drag{};
                continue;
            }
            *framesToRun = drag_.frames;
            return Status::Advance;
        } else if (cmd == "back") {
            if (!argc(0)) return fail(index, "back takes no argument");
            director.keyPressed(eng::KeyCode::Back);
            director.keyReleased(eng::KeyCode::Back);
        } else if (cmd == "shake") {
            if (!argc(0)) return fail(index, "shake takes no argument");
            eng::Acceleration up = accel_;
            up.x += 0.5;
            up.timestamp = director.getTotalTime();
            director.acceleration(up);
            shakePending_ = true;
        } else if (cmd == "dump") {
            if (argc(1) && w[1] == "tree") {
                if (output_) output_(eng::dumpTree(director.getRunningScene()));
            } else if (argc(1) && w[1] == "state" && stateDump_) {
                if (output_) output_(stateDump_() + "\n");
            } else if (argc(1) && w[1] == "audio" && audioDump_) {
                if (output_) output_(audioDump_());
            } else if (argc(1) && w[1] == "layout" && layoutCheck_) {
                const std::vector<std::string> findings = layoutCheck_(director.getRunningScene());
                std::string text;
                for (const std::string& finding : findings) text += finding + "\n";
                // Always a last line, so that a reader can tell one dump's findings from the next one's.
                text += "layout: " + std::to_string(findings.size()) + (findings.size() == 1 ? " finding\n" : " findings\n");
                if (output_) output_(text);
            } else {
                std::string kinds = "tree";
                if (stateDump_) kinds += ", state";
                if (audioDump_) kinds += ", audio";
                if (layoutCheck_) kinds += ", layout";
                const size_t last = kinds.rfind(", ");
                if (last != std::string::npos) kinds.replace(last, 2, " or ");
                return fail(index, "dump takes: " + kinds);
            }
        } else if (cmd == "screenshot") {
            if (!argc(1)) return fail(index, "screenshot takes a file name");
            if (!screenshot_ || !screenshot_(w[1])) return fail(index, "screenshot " + inputExcerpt(w[1]) + " failed");
        } else if (cmd == "quit") {
            if (!argc(0)) return fail(index, "quit takes no argument");
            return Status::Quit;
        } else if (const Recorded recorded = sessionCommand(index, w, director); recorded != Recorded::NotOne) {
            if (recorded == Recorded::Failed) return Status::Error;
        } else {
            return fail(index, "unknown command \"" + inputExcerpt(cmd) + "\"");
        }
    }
    return Status::Finished;
}

eng::Vec2 ScriptRunner::dragPoint() const {
    if (drag_.done >= drag_.frames) return drag_.to;
    const double along = static_cast<double>(drag_.done) / static_cast<double>(drag_.frames);
    return drag_.from + (drag_.to - drag_.from) * static_cast<float>(along);
}

void ScriptRunner::afterFrame(eng::Director& director) {
    if (drag_.frames > 0) {
        ++drag_.done;
        const eng::Vec2 at = dragPoint();
        director.touchMoved(drag_.id, at);
        if (drag_.done == drag_.frames) {
            director.touchEnded(drag_.id, at);
            drag_ = Drag{};
        }
    }
    if (!shakePending_) return;
    shakePending_ = false;
    eng::Acceleration back = accel_;
    back.timestamp = director.getTotalTime();
    director.acceleration(back);
}

// Decodes every shipped sound through SDL_mixer and holds it to what the sound tool recorded making.
#include "app/ShippedSounds.h"

#include "engine/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Relative to the content root: this name is looked up in the folder's file list, joined to the
// root for reading, and shown as the file in problems about the list itself.
const char* const kLock = "sounds.lock";

struct LockEntry {
    int line = 0;
    int rate = 0;
    int channels = 0;
    long samples = 0; // a channel's
    bool loop = false;
};

// Case counts, and a name that is nothing but a suffix, such as ".mp3", is no sound.
bool isSound(const std::string& name) {
    for (const char* suffix : {".mp3", ".ogg", ".wav"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) return true;
    }
    return false;
}

// Digits only, so signs and spaces are refused, and at most nine of them, so std::stol cannot
// overflow. The range is tested after *out is written: "96000" for a rate returns false but leaves
// 96000 behind, which is why readLock overwrites a refused value.
bool toNumber(const std::string& text, long low, long high, long* out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::stol(text);
    return *out >= low && *out <= high;
}

// name rate=HZ channels=1|2 samples=N loop=0|1 (and the tool's hashes, which only the tool checks).
std::map<std::string, LockEntry> readLock(const std::string& text, std::vector<Problem>& out) {
    std::map<std::string, LockEntry> entries;
    std::istringstream lines(text);
    std::string line;
    // Blank lines and comments are counted too, so the number is the line's place in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        LockEntry entry;
        entry.line = number;
        // -1 stays when a key is missing and -2 marks a value that was refused; both are negative,
        // so one test below catches either.
        long rate = -1, channels = -1, samples = -1, loop = -1;
        while (words >> word) {
            const size_t eq = word.find('=');
            // A word without '=' is all key with an empty value, so a bare "rate" is refused by
            // toNumber. Keys not named below are passed over.
            const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
            if (key == "rate" && !toNumber(value, 8000, 48000, &rate)) rate = -2;
            if (key == "channels" && !toNumber(value, 1, 2, &channels)) channels = -2;
            if (key == "samples" && !toNumber(value, 1, 100000000, &samples)) samples = -2;
            if (key == "loop" && !toNumber(value, 0, 1, &loop)) loop = -2;
        }
        // A refused line makes no entry, so its sound, if it is in the folder, is reported again
        // as unlisted and is not decoded.
        if (rate < 0 || channels < 0 || samples < 0 || loop < 0) {
            out.push_back({kLock, number, "needs rate=8000..48000, channels=1|2, samples=N and loop=0|1 after the name"});
            continue;
        }
        // On a duplicate name emplace keeps the first line's entry, and the sound is checked
        // against that one.
        if (!entries.emplace(name, LockEntry{number, int(rate), int(channels), samples, loop == 1}).second)
            out.push_back({kLock, number, name + " is listed twice"});
    }
    return entries;
}

// Chooses SDL's device-less driver while it lives: decoding plays nothing, and the machine may
// have no sound card (or one in use).
class DummyDriverHint {
public:
    // The old value is copied because SDL owns the text and may free it when the hint is set.
    DummyDriverHint() {
        if (const char* old = SDL_GetHint(SDL_HINT_AUDIODRIVER)) previous_ = old;
        // Only the override priority wins over a driver chosen in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    ~DummyDriverHint() { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, previous_ ? previous_->c_str() : nullptr, SDL_HINT_OVERRIDE); }
    DummyDriverHint(const DummyDriverHint&) = delete;
    DummyDriverHint& operator=(const DummyDriverHint&) = delete;

private:
    std::optional<std::string> previous_;
};

// The chunk must hold 16-bit samples with the entry's channel count, as the mixer was opened for
// it. alen is in bytes: 400 bytes of stereo are 200 values, or 100 samples a channel.
void checkDecoded(const std::string& name, const LockEntry& entry, const Mix_Chunk& chunk, std::vector<Problem>& out) {
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk.abuf);
    const long channels = entry.channels;
    const long count = static_cast<long>(chunk.alen / sizeof(int16_t)) / channels;
    if (count != entry.samples) {
        out.push_back({name, 0, "decodes to " + std::to_string(count) + " samples where " + std::to_string(entry.samples) +
                                    " were made: the encoder's delay and padding were kept" +
                                    (entry.loop ? ", a gap at every turn of the loop" : "")});
        return;
    }
    // One sample has no step to its neighbour, and an empty list of steps would break the index
    // below.
    if (!entry.loop || count < 2) return;
    // A jump no larger than the sound's own largest usual steps is not heard as a click, in
    // either ear.
    std::vector<int> steps;
    steps.reserve(static_cast<size_t>(count));
    for (long c = 0; c < channels; ++c) {
        // Channels are interleaved: sample 3 of the second stereo channel is pcm[3 * 2 + 1], the
        // value at 7.
        const auto sample = [&](long i) { return int(pcm[i * channels + c]); };
        steps.clear();
        for (long i = 1; i < count; ++i) steps.push_back(std::abs(sample(i) - sample(i - 1)));
        // Leaves out the largest steps, about one in a thousand: of 10000 steps it picks index
        // 9989, with ten at or above it left aside, so a few sharp attacks do not raise what
        // counts as usual.
        const size_t at = static_cast<size_t>(0.999 * double(steps.size() - 1));
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
        const int usual = steps[at];
        const int seam = std::abs(sample(count - 1) - sample(0));
        // The floor of 64 keeps very quiet sounds from failing over tiny jumps: a usual step of 20
        // allows 64, one of 500 allows 1000.
        if (seam > std::max(2 * usual, 64)) {
            out.push_back({name, 0, "loops with a click: its end jumps by " + std::to_string(seam) + " into its start, where its own steps stay within " +
                                        std::to_string(usual)});
            return;
        }
    }
}

}  // namespace

bool checkShippedSounds(const std::string& root, const std::vector<std::string>& files, std::vector<Problem>* problems,
                        std::vector<std::string>* checked) {
    // Problems are gathered apart from the caller's list, which may be null or already hold
    // others, so the result speaks for the sounds alone.
    std::vector<Problem> found;
    std::vector<std::string> sounds;
    for (const std::string& name : files)
        if (isSound(name)) sounds.push_back(name);
    const bool hasLock = std::find(files.begin(), files.end(), kLock) != files.end();
    // A folder with neither sounds nor a list passes; either one without the other goes on to be
    // reported.
    if (sounds.empty() && !hasLock) return true;

    std::map<std::string, LockEntry> lock;
    if (hasLock) {
        std::string text, why;
        // When the list cannot be read, the map stays empty: every sound is then reported as
        // unlisted and none is decoded.
        if (eng::FileUtils::readFile(root + "/" + kLock, text, &why)) lock = readLock(text, found);
        else found.push_back({kLock, 0, why});
        if (checked) checked->push_back(kLock);
    }
    for (const std::string& name : sounds)
        if (!lock.count(name)) found.push_back({name, 0, std::string("not in ") + kLock + ": nothing says how long it is or whether it loops"});
    for (const auto& [name, entry] : lock)
        if (std::find(sounds.begin(), sounds.end(), name) == sounds.end())
            found.push_back({kLock, entry.line, name + " is not in the folder"});

    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Anything but 0 means the mixer is open. Chunks are converted to the open mixer's format as
    // they load, so sample counts would no longer be the file's own.
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        found.push_back({"", 0, "the sound mixer is already open in this process: no sound was decoded"});
    } else if (!lock.empty()) {
        // Must come before the audio subsystem starts, which is when the driver is chosen, and it
        // outlives the shutdown below.
        DummyDriverHint dummy;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            found.push_back({"", 0, std::string("no sound decoding: ") + SDL_GetError()});
        } else {
            Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
            // Closing takes the driver's thread a tenth of a second: the mixer is reopened only when
            // the rate or the channels change.
            int openRate = 0, openChannels = 0;
            for (const auto& [name, entry] : lock) {
                // Already reported above as missing from the folder.
                if (std::find(sounds.begin(), sounds.end(), name) == sounds.end()) continue;
                if (checked) checked->push_back(name);
                // At the file's own rate and channels, so the samples counted are the file's own.
                if (entry.rate != openRate || entry.channels != openChannels) {
                    if (openRate != 0) Mix_CloseAudio();
                    // After a failure openRate is 0, which no entry's rate can equal, so the next
                    // sound tries to open again and nothing is closed that was not opened.
                    openRate = Mix_OpenAudio(entry.rate, AUDIO_S16SYS, entry.channels, 1024) == 0 ? entry.rate : 0;
                    openChannels = entry.channels;
                }
                if (openRate == 0) {
                    found.push_back({name, 0, std::string("no mixer at its rate: ") + Mix_GetError()});
                    continue;
                }
                const std::string path = root + "/" + name;
                if (Mix_Chunk* chunk = Mix_LoadWAV(path.c_str())) {
                    checkDecoded(name, entry, *chunk, found);
                    Mix_FreeChunk(chunk);
                } else {
                    found.push_back({name, 0, std::string("does not decode: ") + Mix_GetError()});
                }
                // Music is streamed rather than decoded whole, by another entry point of the mixer.
                if (name.rfind("bgm/", 0) == 0) {
                    if (Mix_Music* music = Mix_LoadMUS(path.c_str())) Mix_FreeMusic(music);
                    else found.push_back({name, 0, std::string("does not open as music: ") + Mix_GetError()});
                }
            }
            // Undone in reverse order: the mixer, if the last opening worked, then its decoders,
            // then SDL's audio.
            if (openRate != 0) Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    const bool clean = found.empty();
    if (problems) problems->insert(problems->end(), found.begin(), found.end());
    return clean;
}

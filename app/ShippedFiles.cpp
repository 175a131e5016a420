// Checks every file of a content folder that the game reads, each with the reader the game uses on it.
#include "app/ShippedFiles.h"

#include "app/ShippedSounds.h"

#include "core/Singleton.h"
#include "data/LevelData.h"
#include "data/QuestData.h"
#include "data/UserData.h"
#include "player/HistoryData.h"
#include "player/MyInfoData.h"

#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <SDL_image.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <utility>

namespace {

namespace fs = std::filesystem;

class Report {
public:
    explicit Report(std::vector<Problem>* out) : out_(out) {}

    void add(const std::string& file, int line, const std::string& what) { add(Problem{file, line, what}); }
    void add(Problem problem) {
        ++count_;
        if (out_) out_->push_back(std::move(problem));
    }
    bool clean() const { return count_ == 0; }

private:
    std::vector<Problem>* out_;
    int count_ = 0;
};

// The readers say where in their own words: "line 4: ...", "line 3 (power) ...", "... (line 7)",
// "... at line 12: ...". A reason without a line is about the file as a whole.
Problem located(const std::string& file, const std::string& why) {
    static const std::regex leading(R"(^line (\d{1,9}): )");
    static const std::regex mention(R"(^lines? (\d{1,9})|\(line (\d{1,9})\)|at line (\d{1,9}))");
    std::smatch m;
    if (std::regex_search(why, m, leading)) return Problem{file, std::stoi(m[1].str()), m.suffix().str()};
    if (std::regex_search(why, m, mention)) {
        for (size_t k = 1; k < m.size(); ++k) {
            if (m[k].matched) return Problem{file, std::stoi(m[k].str()), why};
        }
    }
    return Problem{file, 0, why};
}

// The 1-based line of the first `needle` in `text`, 0 when it is not there.
int lineOf(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

int lineAtOffset(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// What an engine reader logged, without the file name it starts with.
std::string withoutPrefix(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every regular file under `dir`, relative to it with '/' between folders, sorted so that the
// problems come out in the same order on every machine.
std::vector<std::string> filesUnder(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(it->path().lexically_relative(dir).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// ---------------------------------------------------------------------------------------------
// What a new player starts from

// The starting files are read whole, as the save slots read them on a first launch.
bool readStartingFile(const eng::FileUtils& files, const std::string& name, std::string& text, std::string& why) {
    const std::string path = files.fullPathForFilename(name);
    if (path.empty()) {
        why = "file not found";
        return false;
    }
    return eng::FileUtils::readFile(path, text, &why);
}

// The tables of the game's first language; the other language's have the same levels, or the
// table checks say so.
bool readLevelTables(const eng::FileUtils& files, LevelData& levels) {
    auto read = [&files](const std::string& base, LevelTable& table) {
        return LevelData::readLevelFile(files, localisedTableName(base, false), table);
    };
    bool ok = read("lv_drill", levels.getDrillData()) && read("lv_power", levels.getPowerData()) &&
              read("lv_engine", levels.getEngineData());
    for (int n = 1; ok && n <= 5; ++n) {
        ok = read("lv_factory" + std::to_string(n), levels.getFactoryTable(n)) &&
             read("lv_cargo" + std::to_string(n), levels.getCargoTable(n));
    }
    return ok;
}

// The player record judges its levels by the game's own level tables. For as long as this lives
// those are the tables read here; whatever the process held before is put back afterwards.
class InstalledLevelTables {
public:
    explicit InstalledLevelTables(LevelData& read) : read_(read), created_(!Singleton<LevelData>::hasInstance()) { swapAll(); }
    ~InstalledLevelTables() {
        swapAll();
        if (created_) Singleton<LevelData>::destroyInstance();
    }
    InstalledLevelTables(const InstalledLevelTables&) = delete;
    InstalledLevelTables& operator=(const InstalledLevelTables&) = delete;

private:
    void swapAll() {
        LevelData& game = *Singleton<LevelData>::instance();
        std::swap(game.getDrillData(), read_.getDrillData());
        std::swap(game.getPowerData(), read_.getPowerData());
        std::swap(game.getEngineData(), read_.getEngineData());
        for (int n = 1; n <= 5; ++n) {
            std::swap(game.getFactoryTable(n), read_.getFactoryTable(n));
            std::swap(game.getCargoTable(n), read_.getCargoTable(n));
        }
    }

    LevelData& read_;
    const bool created_;
};

void checkPlayerRecord(Report& r, const eng::FileUtils& files, LevelData& levels, int questCount) {
    const std::string file = "my.dat";
    std::string text, why;
    if (!readStartingFile(files, file, text, why)) {
        r.add(file, 0, why + ": a new player has no record to start from");
        return;
    }
    bool whole = false;
    {
        InstalledLevelTables installed(levels);
        whole = MyInfoData::checkSaveText(text, &why);
    }
    if (!whole) {
        Problem p = located(file, why);
        p.what = "not a whole player record, so a new player cannot start: " + p.what;
        r.add(std::move(p));
        return;
    }
    if (questCount < 0) return;
    // A whole record ends with its quest count and one "status;progress;" line per quest. Quests
    // beyond the table have no row: the chain would move on to one that can never be done.
    std::vector<std::string> lines, fields;
    UserData::split(text, "\n", lines);
    for (size_t i = lines.size(); i-- > 0;) {
        UserData::split(lines[i], ";", fields);
        if (fields.size() != 1) continue;
        const int saved = UserData::toInt(fields[0]);
        if (saved > questCount) {
            r.add(file, static_cast<int>(i) + 1,
                  std::to_string(saved) + " quests, but the quest table has " + std::to_string(questCount) +
                      ": the chain would reach quests no table describes");
        }
        break;
    }
}

void checkOwnedLevels(Report& r, const eng::FileUtils& files, const LevelData& levels, bool levelsRead) {
    const std::string file = "lv_hold.dat";
    std::string text, why;
    if (!readStartingFile(files, file, text, why)) {
        r.add(file, 0, why + ": a new player owns no levels to start from");
        return;
    }
    // Against tables that failed to read every line would look too long; that failure is reported.
    if (!levelsRead || levels.checkHoldText(text, why)) return;
    Problem p = located(file, why);
    p.what = "not a whole owned-level save, so a new player cannot start: " + p.what;
    r.add(std::move(p));
}

// As the history reader takes it: the first lines up to its limits, each text;time;kind;value.
// Missing or empty is fine, the log then starts empty. Returns whether there was a file.
bool checkHistory(Report& r, const eng::FileUtils& files, const std::string& file) {
    const std::string path = files.fullPathForFilename(file);
    if (path.empty()) return false;
    std::string text, why;
    bool cut = false;
    if (!eng::FileUtils::readFilePrefix(path, HistoryData::kReadLimit, text, &cut, &why)) {
        r.add(file, 0, "cannot be read (" + why + ")");
        return true;
    }
    if (cut) r.add(file, 0, "is larger than the " + std::to_string(HistoryData::kReadLimit) + " bytes the game reads of it");
    for (const HistoryData::LineProblem& p : HistoryData::checkText(text)) r.add(file, p.line, p.what);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pictures, sprite sheets, animation files

struct Picture {
    bool drawable = false;
    int width = 0;
    int height = 0;
};

// Layouts size a picture from its PNG header and the renderer draws what SDL_image decodes, so
// both have to take it; decoding the whole picture is what finds a file cut short.
Picture checkPicture(Report& r, const eng::FileUtils& files, const std::string& name, const std::string& path) {
    Picture p;
    int width = 0, height = 0;
    if (!eng::TextureCache::readPngSize(files.getDataFromFile(path), &width, &height)) {
        r.add(name, 0, "is not a PNG picture with a size: the game draws a placeholder instead");
        return p;
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        r.add(name, 0, std::string("cannot be decoded (") + IMG_GetError() + "): the game draws a placeholder instead");
        return p;
    }
    p = {true, surface->w, surface->h};
    SDL_FreeSurface(surface);
    return p;
}

class PictureChecks {
public:
    PictureChecks(Report& r, const eng::FileUtils& files, std::vector<std::string>* checked)
        : r_(r), files_(files), checked_(checked) {}

    // Each picture is decoded and reported once, whether it is named as a file or by a sheet.
    const Picture& check(const std::string& name, const std::string& path) {
        const std::string key = canonical(path);
        auto found = done_.find(key);
        if (found != done_.end()) return found->second;
        if (checked_) checked_->push_back(name);
        return done_.emplace(key, checkPicture(r_, files_, name, path)).first->second;
    }

private:
    Report& r_;
    const eng::FileUtils& files_;
    std::vector<std::string>* checked_;
    std::map<std::string, Picture> done_;
};

void checkSheet(Report& r, const eng::FileUtils& files, const std::string& root, const std::string& name, PictureChecks& pictures,
                eng::SpriteFrameCache& allFrames) {
    // A cache of its own, so a frame of the same name in another sheet cannot stand in for this one's.
    eng::SpriteFrameCache sheet;
    bool loaded = false;
    std::string said;
    {
        eng::LogCapture log;
        loaded = sheet.addSpriteFramesWithFile(name);
        if (!log.lines().empty()) said = log.lines().back();
    }
    const std::string text = files.getStringFromFile(name);
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (!loaded) {
        if (text.empty()) {
            r.add(name, 0, "is empty: the game loads none of its frames");
        } else if (doc.HasParseError()) {
            r.add(name, lineAtOffset(text, doc.GetErrorOffset()),
                  std::string("not valid JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + "): the game loads none of its frames");
        } else {
            r.add(name, 0, withoutPrefix(said, "sprite sheet \"" + name + "\" ") + ": the game loads none of its frames");
        }
        return;
    }

    const std::string texture(doc["texture"].GetString(), doc["texture"].GetStringLength());
    const std::string path = files.fullPathForFilename(texture);
    const Picture* picture = nullptr;
    if (path.empty()) {
        r.add(name, lineOf(text, "\"texture\""), "its picture \"" + texture + "\" is not found: every frame draws as a placeholder");
    } else {
        const std::string shown = fs::path(canonical(path)).lexically_relative(root).generic_string();
        picture = &pictures.check(shown, path);
    }

    for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
        const std::string frame(it->name.GetString(), it->name.GetStringLength());
        const int line = lineOf(text, "\"" + frame + "\"");
        const eng::SpriteFrame* f = sheet.getSpriteFrame(frame);
        if (!f) {
            r.add(name, line, "frame \"" + frame + "\" is not [x, y, width, height]: the game leaves it out");
            continue;
        }
        allFrames.addSpriteFrame(frame, *f);
        const eng::Rect& rect = f->rect;
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            r.add(name, line, "frame \"" + frame + "\" has no area");
        } else if (picture && picture->drawable &&
                   (rect.minX() < 0 || rect.minY() < 0 || rect.maxX() > static_cast<float>(picture->width) ||
                    rect.maxY() > static_cast<float>(picture->height))) {
            char where[160];
            std::snprintf(where, sizeof where, "[%g, %g, %g, %g] lies outside its picture (%d x %d)", rect.minX(), rect.minY(),
                          rect.size.width, rect.size.height, picture->width, picture->height);
            r.add(name, line, "frame \"" + frame + "\" " + where);
        }
    }
}

void checkArmature(Report& r, const eng::FileUtils& files, eng::ArmatureDataManager& armatures, const std::string& name,
                   const eng::SpriteFrameCache& frames) {
    bool loaded = false;
    std::string said;
    {
        eng::LogCapture log;
        loaded = armatures.addArmatureFileInfo(name);
        if (!log.lines().empty()) said = log.lines().back();
    }
    if (!loaded) {
        r.add(located(name, withoutPrefix(said, "armature file \"" + name + "\": ")));
        return;
    }
    const std::string text = files.getStringFromFile(name);
    const std::string armature = fs::path(name).stem().string();
    const eng::ArmatureData* data = armatures.getArmatureData(armature);
    if (!data) {
        r.add(name, lineOf(text, "\"name\""),
              "does not describe the armature \"" + armature + "\", which is what the game asks for after loading this file");
        return;
    }
    auto shown = [&](const std::string& picture) {
        return picture.empty() || frames.getSpriteFrame(picture) || !files.fullPathForFilename(picture).empty();
    };
    for (const eng::ArmaturePart& part : data->parts) {
        if (shown(part.picture)) continue;
        r.add(name, lineOf(text, "\"" + part.picture + "\""),
              "part \"" + part.name + "\" shows \"" + part.picture + "\", which is no sheet frame and no picture file: it draws as a placeholder");
    }
    // A movement may change a part's picture at a key; each such picture must be there too.
    for (const eng::ArmatureMovement& m : data->movements) {
        for (const eng::ArmatureTrack& track : m.tracks) {
            for (const eng::ArmaturePartKey& k : track.keys) {
                if (!k.changesPicture || shown(k.picture)) continue;
                r.add(name, lineOf(text, "\"" + k.picture + "\""),
                      "movement \"" + m.name + "\" turns part \"" + data->parts[track.part].name + "\" to \"" + k.picture +
                          "\", which is no sheet frame and no picture file: it draws as a placeholder");
                break;
            }
        }
    }
}

}  // namespace

bool validateShippedFiles(const std::string& dir, std::vector<Problem>* problems, std::vector<std::string>* checked) {
    eng::FileUtils tables;
    tables.setSearchPaths({dir});
    const bool tablesClean = validateContent(tables, problems);
    if (checked) {
        const std::vector<std::string> names = contentFileNames();
        checked->insert(checked->end(), names.begin(), names.end());
    }

    Report r(problems);
    // The engine's readers find their files through the director, in the folders the game searches.
    eng::FileUtils files;
    files.setSearchPaths({dir, dir + "/anim"});
    eng::Director director;
    director.setFileUtils(&files);

    LevelData levels;
    const bool levelsRead = readLevelTables(files, levels);
    QuestData quests;
    const int questCount = quests.readQuestFile(files, localisedTableName("quest", false)) ? quests.getQuestCount() : -1;
    checkOwnedLevels(r, files, levels, levelsRead);
    checkPlayerRecord(r, files, levels, questCount);
    if (checked) {
        checked->push_back("my.dat");
        checked->push_back("lv_hold.dat");
    }
    // A new player's log starts from the one of the content language.
    for (bool english : {false, true}) {
        const std::string history = localisedTableName("history", english);
        if (checkHistory(r, files, history) && checked) checked->push_back(history);
    }

    // The engine's lookups answer with absolute paths; the walk has to give the same ones.
    const std::string root = canonical(fs::absolute(dir).string());
    const std::vector<std::string> all = filesUnder(root);
    PictureChecks pictures(r, files, checked);
    for (const std::string& name : all) {
        if (endsWith(name, ".png")) pictures.check(name, root + "/" + name);
    }
    // The sheets before the animation files, whose parts may name their frames.
    eng::SpriteFrameCache frames;
    for (const std::string& name : all) {
        if (!endsWith(name, ".plist")) continue;
        if (checked) checked->push_back(name);
        checkSheet(r, files, root, name, pictures, frames);
    }
    for (const std::string& name : all) {
        if (!endsWith(name, ".ExportJson")) continue;
        if (checked) checked->push_back(name);
        checkArmature(r, files, director.getArmatureDataManager(), name, frames);
    }
    const bool soundsClean = checkShippedSounds(root, all, problems, checked);
    return tablesClean && r.clean() && soundsClean;
}

// ArtManifest: reads the picture lists of tools/art/screens/, one file a screen, one entry a picture.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace art {

// One drawing step of a picture as the manifest writes it: a verb, its words and its key=value styles.
struct Op {
    std::string verb;
    std::vector<std::string> args;
    std::map<std::string, std::string> keys;
    int line = 0;
};

struct PictureSpec {
    std::string name;    // the name the game asks for, e.g. "game_ui_exit.png"
    int width = 0, height = 0;
    std::string sheet;   // the sheet it is a frame of; empty for a picture file of its own
    int colours = 0;     // 0: as drawn; otherwise the picture is reduced to that many colours (before a sheet takes it)
    std::vector<Op> ops;
    std::string file;    // the manifest it comes from, for messages
    int line = 0;
};

class ArtManifest {
public:
    // Every *.txt of the folder, in the order of their names.
    bool loadFolder(const std::string& dir, std::string& error);
    // Adds the entries of one manifest already in memory; `name` stands for the file in messages.
    // False with `error` as "FILE:LINE: what" on the first bad line; nothing of that text is kept.
    bool parse(const std::string& text, const std::string& name, std::string& error);

    const std::vector<PictureSpec>& pictures() const { return pictures_; }
    const PictureSpec* find(const std::string& name) const;

private:
    std::vector<PictureSpec> pictures_;
};

} // namespace art

// SheetPacker: lays the frames of one sprite sheet out on a texture and writes its frame list.
#include "SheetPacker.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace art {

namespace {

// Places the collected pictures on one texture and records where each name ended up. Packing first
// merges identical pictures, then tries row layouts at doubling widths, keeps the one with the
// smallest area, and copies the pixels over. Names sharing a picture get the same rectangle. The
// frame list that comes out can be passed on to be written as text.
constexpr int kGap = 2;
constexpr int kMaxSide = 4096;

} // namespace

// The entry keeps its own copy, so the caller's picture may change or go away afterwards.
void SheetPacker::add(const std::string& name, const Image& picture) { entries_.push_back({name, picture}); }

bool SheetPacker::pack(Image& texture, std::vector<Frame>& frames, std::string& error) const {
    if (entries_.empty()) {
        error = "a sheet without frames";
        return false;
    }
    // One place per distinct picture; the first name (in name order) stands for it while packing.
    std::vector<const Entry*> sorted;
    // The pointers lead into entries_, which stays unchanged while packing.
    for (const Entry& e : entries_) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
    std::vector<const Entry*> unique;
    std::vector<size_t> placeOf(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        size_t found = unique.size();
        for (size_t u = 0; u < unique.size(); ++u)
            if (unique[u]->picture == sorted[i]->picture) found = u;
        if (found == unique.size()) unique.push_back(sorted[i]);
        placeOf[i] = found;
    }
    std::vector<size_t> order(unique.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Negated sizes sort the largest first, by height and then width. The name settles ties.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Image &p = unique[a]->picture, &q = unique[b]->picture;
        return std::make_tuple(-p.height, -p.width, unique[a]->name) < std::make_tuple(-q.height, -q.width, unique[b]->name);
    });

    int widest = 0;
    for (const Entry* e : unique) widest = std::max(widest, e->picture.width);
    // The smallest power of two that holds the widest frame: 100 gives 128.
    int first = 1;
    while (first < widest) first *= 2;
    if (first > kMaxSide) {
        error = "a frame is wider than " + std::to_string(kMaxSide) + " pixels";
        return false;
    }
    // Fills `places` for one width and returns the height used. At side 128, widths 60, 60 and 30
    // put the second at x = 62 (ending at 122), and the third, due at 124, starts a new row.
    const auto layOut = [&](int side, std::vector<Frame>& places) {
        places.assign(unique.size(), Frame{});
        int x = 0, y = 0, row = 0;
        for (size_t i : order) {
            const Image& p = unique[i]->picture;
            // Only the frame itself must fit, so no gap is needed at the right edge.
            if (x > 0 && x + p.width > side) {
                x = 0;
                y += row + kGap;
                row = 0;
            }
            places[i] = {unique[i]->name, x, y, p.width, p.height};
            x += p.width + kGap;
            row = std::max(row, p.height);
        }
        return y + row;
    };
    std::vector<Frame> places, tried;
    int side = 0, height = 0;
    for (int w = first; w <= kMaxSide; w *= 2) {
        const int h = layOut(w, tried);
        // Too tall at this width may still fit at the next.
        if (h > kMaxSide) continue;
        // The narrowest of the widths that waste the least texture.
        if (side == 0 || static_cast<int64_t>(w) * h < static_cast<int64_t>(side) * height) {
            side = w;
            height = h;
            places = tried;
        }
    }
    if (side == 0) {
        error = "the frames do not fit a texture of " + std::to_string(kMaxSide) + " pixels a side";
        return false;
    }

    // A new picture starts fully transparent, which is what keeps the gaps clear.
    texture = Image(side, height);
    for (size_t i = 0; i < unique.size(); ++i) {
        const Frame& f = places[i];
        const Image& p = unique[i]->picture;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) texture.ref(f.x + x, f.y + y) = p.at(x, y);
    }
    frames.clear();
    for (size_t i = 0; i < sorted.size(); ++i) {
        Frame f = places[placeOf[i]];
        f.name = sorted[i]->name;
        frames.push_back(f);
    }
    return true;
}

// The list is taken by value because it is sorted here.
std::string SheetPacker::describe(const std::string& texture, std::vector<Frame> frames) {
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.name < b.name; });
    std::string out = "{\n  \"texture\": \"" + texture + "\",\n  \"frames\": {\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        out += "    \"" + f.name + "\": [" + std::to_string(f.x) + ", " + std::to_string(f.y) + ", " + std::to_string(f.width) +
               ", " + std::to_string(f.height) + "]" + (i + 1 < frames.size() ? "," : "") + "\n";
    }
    out += "  }\n}\n";
    return out;
}

} // namespace art

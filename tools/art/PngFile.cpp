// PngFile: writes a picture as a small PNG: a palette when it has 256 colours or fewer, else full colour.
#include "PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>

namespace art {

namespace {

// Turns pixels into the bytes of a PNG held in memory, and only then writes them to disk. The
// encoder counts the colours first, which decides between packed palette indices and plain RGB or
// RGBA rows. Those rows go through a filter and then zlib, and the results are wrapped in chunks
// whose lengths and checksums are big-endian. The order of the colour map ties the stages
// together: it sets the palette, the transparency table and the index of every pixel.
void be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
// An empty chunk such as IEND therefore has length 0 but still a checksum over its type.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Picks whichever neighbour lies nearest to a + b - c: left 10, up 20 and upper left 15 give 15,
// so c is returned. The order on ties, a then b then c, is fixed by PNG, and a decoder repeats it
// to restore the bytes.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// With a choice, each row takes the filter whose bytes sum smallest as signed values, the usual
// guess at what deflate packs best.
// `fixed` 0-4 filters every row the same way; -1 lets each row choose.
std::vector<uint8_t> filterRows(const std::vector<uint8_t>& raw, size_t rowBytes, int bpp, int fixed) {
    const size_t rows = rowBytes ? raw.size() / rowBytes : 0;
    std::vector<uint8_t> out;
    out.reserve(rows * (rowBytes + 1));
    std::vector<uint8_t> zero(rowBytes, 0), cand(rowBytes), best(rowBytes);
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* cur = raw.data() + r * rowBytes;
        // The row above the first one counts as all zeros.
        const uint8_t* up = r ? raw.data() + (r - 1) * rowBytes : zero.data();
        long bestScore = -1;
        int bestFilter = 0;
        for (int f = fixed < 0 ? 0 : fixed; f < (fixed < 0 ? 5 : fixed + 1); ++f) {
            long score = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                // The left neighbour is the same channel one pixel back, hence bpp. Before the
                // first pixel there is none and 0 stands in.
                const int a = i >= static_cast<size_t>(bpp) ? cur[i - bpp] : 0;
                const int b = up[i];
                const int c = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
                int pred = 0;
                switch (f) {
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                case 4: pred = paeth(a, b, c); break;
                default: break;
                }
                // The difference wraps modulo 256, which a decoder undoes by adding. With 3 and a
                // prediction of 5 the byte is 254, scored as 2. Predictions read the raw rows,
                // never filtered ones.
                const uint8_t v = static_cast<uint8_t>(cur[i] - pred);
                cand[i] = v;
                score += v < 128 ? v : 256 - v;
            }
            // The negative start accepts the first filter tried; after that only a strictly lower
            // score wins, so ties keep the lower filter number.
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestFilter = f;
                best = cand;
            }
        }
        // Each row is preceded by its filter number, which makes it rowBytes + 1 long.
        out.push_back(static_cast<uint8_t>(bestFilter));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

bool deflateAll(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // With room for the worst case, a single deflate call with Z_FINISH can take all the input.
    // Any result other than Z_STREAM_END counts as failure.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

bool PngFile::encode(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    // The indexing by x and y further down relies on the pixel count matching the size.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        error = "a picture without pixels";
        return false;
    }
    // Transparent pixels all read as one colour: what lies under them is never seen.
    const auto clean = [](Rgba c) { return c.a == 0 ? Rgba{0, 0, 0, 0} : c; };
    const auto order = [](const Rgba& p, const Rgba& q) {
        // See-through colours first, so the transparency table stays short.
        return std::make_tuple(p.a == 255, p.r, p.g, p.b, p.a) < std::make_tuple(q.a == 255, q.r, q.g, q.b, q.a);
    };
    std::map<Rgba, int, decltype(order)> colours(order);
    bool opaque = true;
    for (const Rgba& raw : image.pixels) {
        const Rgba c = clean(raw);
        opaque = opaque && c.a == 255;
        // Insertion stops at 257 entries, enough to know that a palette is too small without
        // storing every colour. The loop still runs on, because the opaque test needs all pixels.
        if (colours.size() <= 256) colours.emplace(c, 0);
    }

    std::vector<uint8_t> header;
    be32(header, static_cast<uint32_t>(image.width));
    be32(header, static_cast<uint32_t>(image.height));
    std::vector<uint8_t> raw, plte, trns;
    size_t rowBytes = 0;
    int bpp = 1;
    bool choose = true;
    if (colours.size() <= 256) {
        int index = 0;
        for (auto& [c, i] : colours) {
            // Map order puts colours with alpha below 255 first, so the table lines up with the
            // start of the palette. A clear, a half-clear and two solid colours need only two
            // table bytes; entries past its end are opaque.
            i = index++;
            plte.insert(plte.end(), {c.r, c.g, c.b});
            if (c.a != 255) trns.push_back(c.a);
        }
        const int depth = colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;
        // Bit depth, colour type 3 for indexed, then the standard compression and filter methods
        // and no interlacing.
        header.insert(header.end(), {uint8_t(depth), 3, 0, 0, 0});
        // Rows end on whole bytes: 10 pixels of 1 bit take 2 bytes.
        rowBytes = (static_cast<size_t>(image.width) * depth + 7) / 8;
        raw.assign(rowBytes * image.height, 0);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int v = colours.at(clean(image.at(x, y)));
                const size_t bit = static_cast<size_t>(x) * depth;
                // The leftmost pixel goes in the highest bits. At depth 2, x = 5 starts at bit 10,
                // so it lands in byte 1 shifted left by 4. The OR needs the zero fill above.
                raw[y * rowBytes + bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
            }
        choose = false;
    } else {
        const int channels = opaque ? 3 : 4;
        // Colour type 2 is RGB, 6 adds alpha.
        header.insert(header.end(), {8, uint8_t(opaque ? 2 : 6), 0, 0, 0});
        rowBytes = static_cast<size_t>(image.width) * channels;
        bpp = channels;
        raw.reserve(rowBytes * image.height);
        for (const Rgba& p : image.pixels) {
            const Rgba c = clean(p);
            raw.insert(raw.end(), {c.r, c.g, c.b});
            if (!opaque) raw.push_back(c.a);
        }
    }
    // Palette rows pack best unfiltered; full colour tries each filter for all rows and the
    // per-row choice, and keeps whichever packs smallest.
    std::vector<uint8_t> packed, tried;
    for (int fixed : choose ? std::vector<int>{-1, 0, 1, 2, 3, 4} : std::vector<int>{0}) {
        if (!deflateAll(filterRows(raw, rowBytes, bpp, fixed), tried)) {
            error = "cannot compress the picture";
            return false;
        }
        // The swap hands the old buffer to the next try, which resizes it. Equal sizes keep the
        // earlier result.
        if (packed.empty() || tried.size() < packed.size()) packed.swap(tried);
    }
    out.clear();
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    // The header must come first, and the palette and its transparency table must precede the
    // image data.
    chunk(out, "IHDR", header);
    if (!plte.empty()) chunk(out, "PLTE", plte);
    if (!trns.empty()) chunk(out, "tRNS", trns);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return true;
}

bool PngFile::write(const Image& image, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    // Encoding comes before the file is opened, so a picture that fails to encode does not
    // truncate an existing file.
    if (!encode(image, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A path that could not be opened also ends here, as the stream is then already in a failed
    // state.
    if (!out) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

} // namespace art

// Writes the small pictures the drawing tests draw and check against.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

// A w x h picture whose pixel (x, y), from the top left, is rgba(x, y) as 0xRRGGBBAA.
inline void writeTestPng(const std::string& path, int w, int h, const std::function<uint32_t(int x, int y)>& rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgba(x, y);
            row[4 * x] = static_cast<Uint8>(c >> 24);
            row[4 * x + 1] = static_cast<Uint8>(c >> 16);
            row[4 * x + 2] = static_cast<Uint8>(c >> 8);
            row[4 * x + 3] = static_cast<Uint8>(c);
        }
    }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

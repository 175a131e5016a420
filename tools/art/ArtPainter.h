// ArtPainter: draws one manifest entry into a picture: shapes with the house outline, highlight and shadow, text, stars, craters.
#pragma once

#include "ArtManifest.h"
#include "Image.h"

#include <string>

namespace art {

// Every step of an entry, in order, onto a transparent picture of the entry's size.
//
// Positions are the picture's pixels, origin top-left, y growing downwards. Shapes:
//   rect X Y W H [r=RADIUS]          ellipse CX CY RX [RY]          poly X,Y X,Y X,Y ...
//   line X,Y X,Y ... w=WIDTH         arc CX CY R FROM TO w=WIDTH (degrees, 0 east, 90 up)
//   star CX CY R1 R2 POINTS          gear CX CY R1 R2 TEETH         (both take rot=DEGREES)
// each with the styles fill=PAINT outline=COLOUR,W hi=COLOUR,H lo=COLOUR,H shadow=DX,DY,BLUR[,COLOUR]
// glow=COLOUR,R op=over|inside|erase box=X,Y,W,H. A shape's outline lies inside its edge; hi and lo
// are the lighter top and darker bottom bands inside the outline; "inside" draws only over what is
// already there and keeps its transparency, "erase" cuts the shape out.
//   text "WORDS" CX CY size=PX [font=FILE] fill= outline= shadow=   (outline around the letters)
//   stars X Y W H n=N seed=S [fill=COLOUR] [sparkle=K]
//   craters X Y W H n=N size=MIN,MAX seed=S [squash=F] [shade=COLOUR] [light=COLOUR]
//   grain X Y W H amount=A scale=PX seed=S [wrap=y]                 (over what is already there)
//   image FILE X Y        a finished picture (a PNG in the pictures folder) with its top left at X Y
// PAINT is a colour #rrggbb[aa], or a gradient over the shape's box (or box=): v(...) top to
// bottom, h(...) left to right, d(...) top-left to bottom-right, r([FX,FY,]...) outwards from a
// point given as fractions of the box (default the middle).
class ArtPainter {
public:
    // `pictureDir` holds the finished pictures that image steps take (drawn art, say).
    explicit ArtPainter(std::string fontDir, std::string pictureDir = ".")
        : fontDir_(std::move(fontDir)), pictureDir_(std::move(pictureDir)) {}

    // False with `error` as "FILE:LINE: what" for a step it cannot draw. Texts need TTF_Init.
    bool paint(const PictureSpec& picture, Image& out, std::string& error) const;

private:
    std::string fontDir_;
    std::string pictureDir_;
};

} // namespace art

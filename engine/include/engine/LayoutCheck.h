// LayoutCheck: what of a screen a player cannot read or reach, measured from the pixels each node draws on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;

// Each node of the scene is drawn alone by the software renderer, with the fonts and pictures
// the screen itself is drawn with, onto a surface wider and taller than the design space so
// that what runs off the screen is seen as well; then its drawn pixels are compared with the
// others'. A finding is one line:
//   layout outside-area LABEL (N px)         text drawn outside its text area, its button or the
//                                            picture it is a child of
//   layout off-screen LABEL (N px)           text beyond the screen's edge or cut by a clip
//   layout covered LABEL by PICTURE (N px)   a picture of the same layer drawn over the text
//   layout over-edge LABEL on PICTURE (N px) text running off what it is written on: partly on a
//                                            picture of its layer drawn before it and partly off
//                                            it, or, on the picture under its middle, past the
//                                            first edge (a stripe, a rim, a divider) along its row
//   layout overlap LABEL with LABEL (N px)   two texts whose visible pixels meet
//   layout buttons BUTTON over BUTTON (N px) a button's picture over another's visible one
// where LABEL, PICTURE and BUTTON read `PATH KIND NAME "TEXT"`: the tags from the scene down,
// the node's kind, its picture or font and its text, and N counts the pixels at fault. Labels
// are texts, number strips and button titles; buttons are buttons, menu items and the pictures
// of small touch areas. Only pixels of at least a third of full coverage count, and a pixel
// under an opaque one drawn later is hidden. Text within three pixels of another text or of a
// picture beside it counts as run into it, and text keeps three pixels from an edge it is written
// beside. Nodes lying wholly off the screen are parked there and ignored; the rows of a
// scrolling list are compared with each other wherever they are scrolled to (a finding
// `layout beyond-reach LIST` says a list is longer than the check reaches).
class LayoutCheck {
public:
    LayoutCheck();
    ~LayoutCheck();
    LayoutCheck(const LayoutCheck&) = delete;
    LayoutCheck& operator=(const LayoutCheck&) = delete;

    // The findings on `scene` as it would be drawn now, in drawing order; one line saying why
    // when the check cannot be made (no software renderer, no picture decoder).
    std::vector<std::string> check(Node* scene);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng

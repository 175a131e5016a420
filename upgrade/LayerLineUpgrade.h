// LayerLineUpgrade: what the factory and cargo upgrade pop-ups share: one list of the mined planet's table and its building in the preview.
#pragma once

#include "upgrade/LayerUpgrade.h"

// The preview shows the line's picture, the in-use and looked-at figures of the row, and a still
// pose of the line's building at the level looked at.
class LayerLineUpgrade : public LayerUpgrade {
public:
    void setPowerText(int level) override;

    // In the preview.
    enum PreviewTag { kBuilding = 10, kLinePicture = 15, kArrow = 16 };

protected:
    struct Building {
        const char* armature;  // played on movement "ani%02d" of the level
        eng::Vec2 at;
        const char* picture;   // what the figures measure
        float pictureX;
    };
    LayerLineUpgrade(UpgradeRules::Line line, int caption, Building building);

    void buildPreview(eng::Layout* panel) override;
    void showBuilding(float scale, int level);

private:
    Building building_;
};

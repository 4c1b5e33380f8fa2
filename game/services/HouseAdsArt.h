#pragma once
// What the house ads show: a moving scene of the game in its own art, the
// player's best score, and the ad's words. The buttons that close or skip
// belong to the ad itself.
#include <string>
#include <vector>

namespace engine {
class Renderer;
}

namespace ads {

struct HouseAdFrame {
    enum class Kind { Interstitial, Video } kind = Kind::Interstitial;
    float seconds = 0; // since the ad opened: the scene moves with it
    int bestScore = 0;
};

void DrawHouseAd(engine::Renderer& r, const HouseAdFrame& f);
// The sprites it draws, for a memory clean-up to keep.
const std::vector<std::string>& HouseAdSprites();

// "004250": the best score as the race shows scores.
std::string BestScoreDigits(int score);

} // namespace ads

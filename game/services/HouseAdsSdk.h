#pragma once
// The desktop build's advertising network: our own promotional art. It
// behaves as a real network does: loads take a moment and may fail, events
// arrive on its own thread (where there are threads), and the full-screen ads
// close only through their one button or the keys that press it (the video
// also by running to its end).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/render/DrawTypes.h"
#include "game/services/AdsSdk.h"

namespace engine {
class Input;
class GameObject;
} // namespace engine

namespace ads {

class HouseAdsSdk : public AdsSdk {
  public:
    enum class Mode { House, Fail };
    struct Options {
        Mode mode = Mode::House;
        // Closes an interstitial as soon as its close button shows, as a
        // player would at once (the autopilot and headless runs).
        bool selfClosing = false;
        float loadMinSeconds = 0.3f, loadMaxSeconds = 1.0f;
        float closeButtonAfter = 3.0f; // interstitial
        float videoSeconds = 5.0f;
        unsigned seed = 20240607;
        // The player's best score, which the ads show.
        std::function<int()> bestScore;
    };
    explicit HouseAdsSdk(Options options);
    ~HouseAdsSdk() override;

    // Also puts the ad screen into the running world, when there is one.
    void Initialize(const std::string& appId) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;

    // The ad screen's turn in a frame: time passes (real frame time, not game
    // time: an ad does not stop when the game pauses) and a tap or a key may
    // press the close or skip button. The ad screen calls it; tests may.
    void Advance(float seconds, const engine::Input* input, float screenWidth, float screenHeight);

    // Where the interstitial's close and the video's skip buttons sit on a
    // screen of this size (pixels, origin bottom left).
    static engine::Rect CloseButtonRect(float screenWidth, float screenHeight);
    static engine::Rect SkipButtonRect(float screenWidth, float screenHeight);

    enum class Showing { Nothing, Interstitial, Video };
    Showing showing() const;
    bool bannerShown() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
    engine::Handle<engine::GameObject> screenObject_;
};

} // namespace ads

/*
 * Declares the component that owns the race scene's interface and its layout state. Public handles
 * and names are bound through Describe; gameplay code calls the read-out and overlay methods, and
 * buttons call the methods registered there by name. Methods returning nothing start the private
 * coroutines, which carry the waiting. The private fields remember the scene's original view and
 * the last shape laid out, so Update can tell when to adapt again.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class RectTransform;
class Text;
class Image;
} // namespace engine
class GameManager;
class PlayerManager;
class AudioManager;
class BackgroundManager;
struct GameIcon;

// The race screen: read-outs, overlays, the end-of-course and end-of-run
// screens, the pause panel and the more-games group.
class GUIManager : public engine::Component {
  public:
    engine::Handle<engine::RectTransform> footerPanel;
    engine::Handle<GameManager> gameManager;
    engine::Handle<PlayerManager> playerManager;
    engine::Handle<AudioManager> audioManager;
    engine::Handle<BackgroundManager> backgroundManager;
    engine::Handle<engine::GameObject> splashSceneStart;
    engine::Handle<engine::Text> courseIndexText;
    engine::Handle<engine::Text> hiScoreText;
    // Held by its rectangle and not its object, because the closing wipe changes its edges.
    engine::Handle<engine::RectTransform> splashSceneEnd;
    engine::Handle<engine::GameObject> pointsBonus;
    engine::Handle<engine::GameObject> checkPointBox;
    // World positions for checkPointBox, indexed by course; the last course uses goalBox instead.
    std::vector<engine::Vec3> checkPointPositionArray;
    engine::Handle<engine::GameObject> goalBox;
    engine::Handle<engine::GameObject> emptyFuelBox;
    engine::Handle<engine::Text> fuelTime;
    engine::Handle<engine::Text> speed;
    engine::Handle<engine::Text> score;
    engine::TemplateRef startBoxPrefab;
    engine::Handle<engine::GameObject> pausePanel;
    engine::Handle<engine::GameObject> rewardVideoPanel;
    engine::Handle<engine::GameObject> gameOverPanel;
    engine::Handle<engine::Image> audioImage;
    // Sprite names, not images: UpdateAudioImage copies one of the two into audioImage.
    std::string audioEnable;
    std::string audioDisable;
    engine::Handle<engine::Text> scoreTextGameOverPanel;
    engine::Handle<engine::Text> highScoreTextGameOverPanel;
    engine::Handle<engine::Text> rewardVideoCountDownText;
    engine::Handle<engine::GameObject> moreGamesGroup;
    engine::Handle<engine::GameObject> moreGamesGroupContent;
    engine::TemplateRef adsMiniGamePrefab;

    static inline engine::Handle<GUIManager> Instance;

    static void Describe(engine::Fields<GUIManager>& f);
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Read-outs and overlays
    void UpdateScore(int value);
    void UpdateFuelTime(int value, bool redundant);
    void UpdateSpeed(float value);
    void ShowPointsBonus(engine::Vec3 pos);
    void ShowCheckPoint();
    void BonusFuelTimeRedundant();
    // End of a course or a run
    void ShowEmptyFuelBox();
    void LoadNextCourse();
    void ShowGameOverPanel();
    // Buttons
    void ShowPausePanel();
    void ResumeGame();
    void BackToHome();
    void RePlayGame();
    void ChangeAudio();
    void WatchRewardVideo();
    void CancelRewardVideo();
    void Rate();
    void Share();
    // More games. A missing or undecodable icon gets our own placeholder.
    void EnableMoreGames();
    void CreateAdsMiniGame(GameIcon* _texture2D, const std::string& linkGame);

  private:
    void UpdateResolution();
    void LayOutFooter();
    void UpdateAudioImage();
    // 0 leads to the next course, 1 to the game-over panel.
    void RunInterstitialAction(int actionId);
    void LayOutMoreGames();
    void CloseUpGameOverPanel();
    engine::Routine UpdateFooterPanel();
    engine::Routine ShowSplashSceneStart();
    engine::Routine ShowPointsBonusProcess(engine::Vec3 pos);
    engine::Routine ShowCheckPointProcess();
    engine::Routine BonusFuelTimeRedundantProcess();
    engine::Routine ShowSplashSceneEnd();
    engine::Routine ShowEmptyFuelBoxProcess();
    engine::Routine ShowRewardVideoPanel();

    // The scene's own camera and scaler values, which every adaptation to a
    // new window shape starts from; and the shape and banner last laid out.
    struct SceneView {
        // False until the first UpdateResolution has filled the values below; they do not change
        // afterwards.
        bool kept = false;
        float size = 0, y = 0, match = 0;
        engine::Vec2 footer{};
    } sceneView_;
    // Pixel size of the window at the last layout, compared with the current one each frame.
    int laidWidth_ = 0, laidHeight_ = 0;
    float laidSafeBottom_ = 0;
    // Stays false for the scene's first two seconds, during which no banner changes the footer.
    bool footerDue_ = false;
    // Banner height in pixels that the footer was last sized for, 0 for none.
    float laidBanner_ = 0;
};

/*
 * Runs the race screen: it fits the camera, canvas and footer to the window, writes the read-outs,
 * and steps through the overlays that end a course or a run. Timed sequences are coroutines, so a
 * button may act while one is waiting and the sequence checks what is shown when it wakes. A
 * finished course goes from fuel bonus to closing wipe to next course; an empty tank goes from
 * message to optional video offer to game-over panel. Both pass through one interstitial step
 * keyed by a number. Progress between scenes is held in SaveManager, which is written before each
 * scene load here.
 */
#include "game/ui/GUIManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Constant.h"
#include "game/core/GameManager.h"
#include "game/core/PlayingBand.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/AudioManager.h"
#include "game/frontend/NativeShare.h"
#include "game/player/PlayerManager.h"
#include "game/ui/VersionManager.h"
#include "game/world/BackgroundManager.h"
#include "game/world/Movement.h"
#include "game/world/TemplateData.h"

using namespace engine;

namespace {

// Zero-padded to at least `digits`, sign first: the "D6"/"D3" read-outs.
std::string Padded(int value, int digits) {
    // Widened to long long before negating, because the lowest int has no positive counterpart.
    // Padded(-5, 3) gives "-005", Padded(42, 6) gives "000042", and a number already longer than
    // `digits` is left whole.
    std::string n = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    if (static_cast<int>(n.size()) < digits) n.insert(0, static_cast<size_t>(digits) - n.size(), '0');
    return value < 0 ? "-" + n : n;
}

// Shows or hides, with a trace line so a run's timeline can be followed.
template <class T> GameObject& ObjectOf(const Handle<T>& h) {
    // if constexpr drops the other branch for each type, so a handle to an object and a handle to
    // a component can share the helpers below.
    if constexpr (std::is_same_v<T, GameObject>)
        return *h;
    else
        return h->gameObject();
}
template <class T> void SetShown(const Handle<T>& h, bool shown) {
    GameObject& o = ObjectOf(h);
    o.SetActive(shown);
    Trace(shown ? "show" : "hide", {{"name", o.name()}});
}
template <class T> bool IsShown(const Handle<T>& h) {
    return ObjectOf(h).activeSelf();
}

void SetText(const Handle<Text>& t, std::string s) {
    t->text = std::move(s);
}

// Moves the upper-right corner to `offsetMax` (relative to the upper-right
// anchor), keeping the lower-left one.
void SetOffsetMax(RectTransform& rt, Vec2 offsetMax) {
    // Position and size depend on each other through the pivot, so the lower-left corner is worked
    // out first and both are rebuilt from it. With pivot 0.5, position 0 and width 0, a new right
    // edge of 800 gives width 800 and position 400, and the left edge stays at 0.
    Vec2 offsetMin{rt.anchoredPosition.x - rt.sizeDelta.x * rt.pivot.x,
                   rt.anchoredPosition.y - rt.sizeDelta.y * rt.pivot.y};
    rt.sizeDelta = {offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
    rt.anchoredPosition = {offsetMin.x + rt.sizeDelta.x * rt.pivot.x,
                           offsetMin.y + rt.sizeDelta.y * rt.pivot.y};
}

constexpr const char* kPlaceholderIcon = "ui_game_placeholder";

} // namespace

void GUIManager::Describe(Fields<GUIManager>& f) {
    f.required("footerPanel", &GUIManager::footerPanel)
        .required("gameManager", &GUIManager::gameManager)
        .required("playerManager", &GUIManager::playerManager)
        .required("audioManager", &GUIManager::audioManager)
        .required("backgroundManager", &GUIManager::backgroundManager)
        .required("splashSceneStart", &GUIManager::splashSceneStart)
        .required("courseIndexText", &GUIManager::courseIndexText)
        .required("hiScoreText", &GUIManager::hiScoreText)
        .required("splashSceneEnd", &GUIManager::splashSceneEnd)
        .required("pointsBonus", &GUIManager::pointsBonus)
        .required("checkPointBox", &GUIManager::checkPointBox)
        .required("checkPointPositionArray", &GUIManager::checkPointPositionArray)
        .required("goalBox", &GUIManager::goalBox)
        .required("emptyFuelBox", &GUIManager::emptyFuelBox)
        .required("fuelTime", &GUIManager::fuelTime)
        .required("speed", &GUIManager::speed)
        .required("score", &GUIManager::score)
        .required("startBoxPrefab", &GUIManager::startBoxPrefab)
        .required("pausePanel", &GUIManager::pausePanel)
        .required("rewardVideoPanel", &GUIManager::rewardVideoPanel)
        .required("gameOverPanel", &GUIManager::gameOverPanel)
        .required("audioImage", &GUIManager::audioImage)
        .required("audioEnable", &GUIManager::audioEnable)
        .required("audioDisable", &GUIManager::audioDisable)
        .required("scoreTextGameOverPanel", &GUIManager::scoreTextGameOverPanel)
        .required("highScoreTextGameOverPanel", &GUIManager::highScoreTextGameOverPanel)
        .required("rewardVideoCountDownText", &GUIManager::rewardVideoCountDownText)
        .required("moreGamesGroup", &GUIManager::moreGamesGroup)
        .required("moreGamesGroupContent", &GUIManager::moreGamesGroupContent)
        .required("adsMiniGamePrefab", &GUIManager::adsMiniGamePrefab);
    f.method("ShowPausePanel", &GUIManager::ShowPausePanel)
        .method("ResumeGame", &GUIManager::ResumeGame)
        .method("BackToHome", &GUIManager::BackToHome)
        .method("RePlayGame", &GUIManager::RePlayGame)
        .method("ChangeAudio", &GUIManager::ChangeAudio)
        .method("WatchRewardVideo", &GUIManager::WatchRewardVideo)
        .method("CancelRewardVideo", &GUIManager::CancelRewardVideo)
        .method("Rate", &GUIManager::Rate)
        .method("Share", &GUIManager::Share);
}

// --- scene start

void GUIManager::Awake() {
    // Taken over without a check, so the GUIManager that woke last is the one others reach.
    Instance = HandleTo(this);
    // Tilt steering leaves the screen untouched for long stretches.
    if (SaveManager::controlType == ControlType::TILT) screen().sleepTimeout = -1;
}

void GUIManager::Start() {
    // Comes before the footer routine so that the scene's own footer size is recorded before
    // anything changes it.
    UpdateResolution();
    StartCoroutine(UpdateFooterPanel());
    StartCoroutine(ShowSplashSceneStart());
    UpdateScore(SaveManager::score);
    // The starting box belongs to the first course; later courses begin without it.
    if (SaveManager::courseIndex == 0) {
        GameObject& box = Instantiate(*startBoxPrefab, templatedata::Position(*startBoxPrefab));
        box.Require<Movement>().Reference(playerManager);
    }
}

// Runs at scene start and again whenever the window changes shape (a desktop
// window can be resized at any time); every run starts from the scene's values.
void GUIManager::UpdateResolution() {
    PlayingBand::lift = 0;
    laidWidth_ = screen().width;
    laidHeight_ = screen().height;
    laidSafeBottom_ = screen().safe.bottom;
    CanvasScaler& scaler = gameObject().Require<CanvasScaler>();
    Camera& cam = Camera::requireMain();
    // Recorded on the first call, while camera, scaler and footer still hold the scene's values.
    // Reading them again on a later resize would build one adaptation on top of another.
    if (!sceneView_.kept) {
        sceneView_ = {true, cam.orthographicSize, cam.transform().position().y, scaler.matchWidthOrHeight,
                      footerPanel->sizeDelta};
    }
    const float refW = scaler.referenceResolution.x, refH = scaler.referenceResolution.y;
    const float a = cam.aspect();
    float size = sceneView_.size, y = sceneView_.y, match = sceneView_.match;
    // Narrower than the reference shape. With a 1080 x 1920 reference, scene size 5 and aspect
    // 0.5, size becomes 1080 / 0.5 * 5 / 1920 = 5.625; half the width is 5.625 * 0.5 = 2.8125, the
    // same as 5 * 0.5625 at the reference.
    if (a < refW / refH) {
        // Same world width as at the reference shape; the view grows upwards
        // from world height 0.
        size = ((refW / a) * sceneView_.size) / refH;
        // Centre height equal to half height puts the lower edge of the view at world 0.
        y = size;
        match = 0;
    }
    // Above a home indicator the world rises with the banner, so the car stays clear of it.
    y -= screen().safe.bottom * (2 * size) / static_cast<float>(std::max(screen().height, 1));
    // By now y has been lowered by the safe bottom turned from pixels into world units: the view
    // is 2 * size high over the screen's pixel height.
    cam.orthographicSize = size;
    Vec3 p = cam.transform().position();
    cam.transform().setPosition({p.x, y, p.z});
    scaler.matchWidthOrHeight = match;
    // How far the top edge of the view has moved from the scene's. A scene with y 5 and size 5 has
    // its top at 10; at y 5.625 and size 5.625 the top is 11.25, so lift is 1.25.
    PlayingBand::lift = (y + size) - (sceneView_.y + sceneView_.size);
    // At every shape: the strip runs between the bottom edge and the top bar.
    backgroundManager->UpdateMiniMap();
    // The canvas-to-pixel ratio may have changed, so a footer already sized for a banner must be
    // sized again. Before the opening delay is over there is nothing to redo.
    if (footerDue_) LayOutFooter();
}

// The flag set after the wait also lets Update and UpdateResolution lay the footer out again;
// until then the scene's size stands.
Routine GUIManager::UpdateFooterPanel() {
    co_await Seconds{2};
    footerDue_ = true;
    LayOutFooter();
}

// From then on the footer follows the banner: one that loads later, or a
// window that changes shape, still leaves nothing under it.
void GUIManager::LayOutFooter() {
    const float bannerHeight = AdsManager::Instance ? AdsManager::Instance->GetBannerHeight() : 0.0f;
    // Remembered even when zero, since Update compares against it and would otherwise lay out the
    // footer every frame.
    laidBanner_ = bannerHeight;
    if (bannerHeight > 0) {
        const float h = gameObject().Require<RectTransform>().rectSize().y;
        const float screenHeight =
            static_cast<float>(screen().height) - screen().safe.top - screen().safe.bottom;
        // Turns banner pixels into canvas units and adds a margin of 10. A 100 pixel banner on 960
        // usable pixels with a canvas 1920 high gives 100 * 1920 / 960 + 10 = 210.
        footerPanel->sizeDelta = {footerPanel->sizeDelta.x, ((bannerHeight * h) / screenHeight) + 10};
    } else if (sceneView_.kept) {
        // With no banner, or one that has gone, the footer returns to the scene's size.
        footerPanel->sizeDelta = sceneView_.footer;
    }
}

Routine GUIManager::ShowSplashSceneStart() {
    // courseIndex counts from 0, the player's course number from 1.
    SetText(courseIndexText, "COURSE  " + std::to_string(SaveManager::courseIndex + 1));
    SetText(hiScoreText, "HI " + Padded(SaveManager::highScore, 6));
    SetShown(splashSceneStart, true);
    co_await Seconds{2};
    SetShown(splashSceneStart, false);
}

// --- read-outs

void GUIManager::UpdateScore(int value) {
    SetText(score, Padded(value, 6));
}

void GUIManager::UpdateFuelTime(int value, bool redundant) {
    // The warning sounds from 10 down to 1 and stops at 0, while the figure stays red at 0. With
    // `redundant` set, as when leftover fuel is counted into points, it is silent and white even
    // below 10.
    if (value >= 1 && value <= 10 && !redundant)
        audioManager->PlayLowPetrol();
    else
        audioManager->StopLowPetrol();
    fuelTime->color = (value <= 10 && !redundant) ? Color{1, 0, 0, 1} : Color::white();
    fuelTime->text = Padded(value, 3);
}

void GUIManager::UpdateSpeed(float value) {
    // Scales linearly so that CAR_MAX_SPEED reads as CAR_MAX_SPEED_DISPLAY; the cast then drops
    // the fraction instead of rounding.
    const float shown =
        (value * static_cast<float>(Constant::CAR_MAX_SPEED_DISPLAY)) / Constant::CAR_MAX_SPEED;
    SetText(speed, Padded(static_cast<int>(shown), 3));
}

// --- overlays

void GUIManager::ShowPointsBonus(Vec3 pos) {
    StartCoroutine(ShowPointsBonusProcess(pos));
}

Routine GUIManager::ShowPointsBonusProcess(Vec3 pos) {
    audioManager->PlayPetrol();
    // One shared object serves every bonus, so it is moved to the new place before it is shown.
    pointsBonus->transform().setPosition(pos);
    SetShown(pointsBonus, true);
    co_await Seconds{1};
    SetShown(pointsBonus, false);
}

void GUIManager::ShowCheckPoint() {
    StartCoroutine(ShowCheckPointProcess());
}

Routine GUIManager::ShowCheckPointProcess() {
    // Course 3 is the last, so its end is the goal and not a checkpoint.
    if (SaveManager::courseIndex == 3) {
        SetShown(goalBox, true);
        co_await Seconds{9};
        SetShown(goalBox, false);
    } else {
        SetShown(checkPointBox, true);
        // The box has its own place on each course. The array needs entries for courses 0 to 2, as
        // at() throws for an index beyond its end.
        checkPointBox->transform().setPosition(
            checkPointPositionArray.at(static_cast<size_t>(SaveManager::courseIndex)));
        co_await Seconds{3.5f};
        SetShown(checkPointBox, false);
    }
}

void GUIManager::BonusFuelTimeRedundant() {
    StartCoroutine(BonusFuelTimeRedundantProcess());
}

Routine GUIManager::BonusFuelTimeRedundantProcess() {
    const Seconds delay{0.05f};
    audioManager->PlayBonusTimeRedundant();
    // Trades one unit of fuel for points every 0.05 seconds, so 60 units take about three seconds.
    // The loop ends when GetFuelTime reaches zero, and so relies on UpdateFuelTime(-1) bringing it
    // down. With no fuel left it goes straight to the closing steps.
    while (gameManager->GetFuelTime() > 0) {
        gameManager->UpdateFuelTime(-1);
        // Passing true keeps the low-fuel warning quiet while the count runs through 10 to 0.
        UpdateFuelTime(gameManager->GetFuelTime(), true);
        gameManager->UpdateScore(Constant::SCORE_BONUS_FUEL_TIME_REDUNDANT);
        co_await delay;
    }
    audioManager->StopBonusTimeRedundant();
    co_await Seconds{1};
    StartCoroutine(ShowSplashSceneEnd());
}

// --- end of a course

Routine GUIManager::ShowSplashSceneEnd() {
    SetShown(splashSceneEnd, true);
    // Read when the wipe starts, so it matches the canvas as the window then is.
    const float width = gameObject().Require<RectTransform>().rectSize().x;
    co_await Wipe(*splashSceneEnd, width, 0.7f);
    // Sets the end state outright: the right edge lies exactly one canvas width from its anchor,
    // wherever the last step of the wipe left it.
    SetOffsetMax(*splashSceneEnd, {width, 0});
    co_await Seconds{0.085f};
    RunInterstitialAction(0);
}

// Without an ads component the game behaves as a build without ads: the
// follow-up runs at once.
void GUIManager::RunInterstitialAction(int actionId) {
    // Action 0 follows a finished course and 1 follows a lost run. With an ads component the
    // number is handed over and nothing further happens here; the branches below cover the case
    // without one, and another number does nothing there.
    if (AdsManager::Instance) {
        AdsManager::Instance->ShowInterstitial(actionId);
        return;
    }
    if (actionId == 0)
        LoadNextCourse();
    else if (actionId == 1)
        ShowGameOverPanel();
}

void GUIManager::LoadNextCourse() {
    // Courses run from 0 to 3. After course 3 the index returns to 0 and level flips between 0 and
    // 1; after course 1, say, the index becomes 2 and level stays.
    if (SaveManager::courseIndex == 3) {
        SaveManager::courseIndex = 0;
        SaveManager::level = SaveManager::level == 0 ? 1 : 0;
    } else {
        ++SaveManager::courseIndex;
    }
    SaveManager::enemySpeed = 0;
    // Saved after the new course is set and before the load, so the file names the course about to
    // start.
    SaveManager::SaveFileOrLog();
    world().LoadScene(1);
}

// --- end of a run

void GUIManager::ShowEmptyFuelBox() {
    StartCoroutine(ShowEmptyFuelBoxProcess());
}

Routine GUIManager::ShowEmptyFuelBoxProcess() {
    co_await Seconds{1.2f};
    SetShown(emptyFuelBox, true);
    co_await Seconds{3};
    // Asked after both waits, so a video that finished loading while the message was up still
    // counts.
    const bool videoLoaded = AdsManager::Instance && AdsManager::Instance->GetRewardBasedVideoLoadedState();
    // The offer needs a run not yet revived, a loaded video and a score above 2000; exactly 2000
    // goes on to the interstitial step.
    if (!SaveManager::relivePlayer && videoLoaded && SaveManager::score > 2000)
        StartCoroutine(ShowRewardVideoPanel());
    else
        RunInterstitialAction(1);
}

Routine GUIManager::ShowRewardVideoPanel() {
    SetShown(rewardVideoPanel, true);
    int rewardVideoCountDown = 5;
    SetText(rewardVideoCountDownText, std::to_string(rewardVideoCountDown));
    // Counts from 5 to 0, one step a second; the short wait after the loop leaves the 0 on screen
    // for a moment.
    for (int i = 0; i < 5; ++i) {
        co_await Seconds{1};
        --rewardVideoCountDown;
        SetText(rewardVideoCountDownText, std::to_string(rewardVideoCountDown));
    }
    co_await Seconds{0.2f};
    // A button pressed meanwhile has hidden the offer and moved on.
    if (IsShown(rewardVideoPanel)) {
        SetShown(rewardVideoPanel, false);
        ShowGameOverPanel();
    }
}

void GUIManager::WatchRewardVideo() {
    audioManager->PlayButton();
    // Hiding the offer is also the signal to ShowRewardVideoPanel, whose countdown is still
    // running: when it wakes and finds the panel hidden, it does not open the game-over panel.
    SetShown(rewardVideoPanel, false);
    SetShown(emptyFuelBox, false);
    if (AdsManager::Instance)
        AdsManager::Instance->ShowRewardBasedVideo();
    else
        ShowGameOverPanel(); // no video can be shown
}

void GUIManager::CancelRewardVideo() {
    audioManager->PlayButton();
    // Must be hidden here for the same reason as in WatchRewardVideo, or the countdown would open
    // the game-over panel a second time.
    SetShown(rewardVideoPanel, false);
    ShowGameOverPanel();
}

void GUIManager::ShowGameOverPanel() {
    SetShown(gameOverPanel, true);
    SetText(scoreTextGameOverPanel, std::to_string(SaveManager::score));
    SetText(highScoreTextGameOverPanel, std::to_string(SaveManager::highScore));
    // Comes before the check below, because it is what shows the row when there are games to
    // offer.
    EnableMoreGames();
    if (!IsShown(moreGamesGroup)) CloseUpGameOverPanel();
}

// Without a more-games row the panel would keep an empty band where it goes:
// the panel loses the row's height and the gap below it, and the buttons
// under the row come up (the panel's top stays where it is).
void GUIManager::CloseUpGameOverPanel() {
    // Only a row laid out inside the panel leaves a band in it.
    if (moreGamesGroup->transform().parent() != &gameOverPanel->transform()) return;
    RectTransform* panel = &gameOverPanel->Require<RectTransform>();
    RectTransform* group = &moreGamesGroup->Require<RectTransform>();
    // Heights are compared as distances from the panel's bottom edge. A row at y 300, 200 high
    // with pivot 0.5, has its bottom at 200.
    const float groupBottom = group->anchoredPosition.y - group->sizeDelta.y * group->pivot.y;
    float below = 0; // the top of what sits under the row
    for (Transform* c : gameOverPanel->transform().children()) {
        auto* rt = c->gameObject().GetComponent<RectTransform>(); // a child without one takes no room
        // A child anchored elsewhere than the bottom edge measures its position from another line,
        // so its numbers cannot be compared with the row's.
        if (!rt || rt == group || rt->anchorMax.y != 0) continue;
        const float top = rt->anchoredPosition.y + rt->sizeDelta.y * (1 - rt->pivot.y);
        // Keeps the highest top that lies under the row; with nothing there it stays 0 and the
        // space down to the panel's edge goes too.
        if (top <= groupBottom) below = std::max(below, top);
    }
    // Row height plus the gap below it: a row 200 high with its bottom at 200, above a button
    // whose top is at 160, gives 200 + 40 = 240.
    const float shrink = group->sizeDelta.y + (groupBottom - below);
    // Leaves the panel alone when there is nothing to take away or when taking it would use up the
    // whole height.
    if (shrink <= 0 || shrink >= panel->sizeDelta.y) return;
    panel->sizeDelta.y -= shrink;
    // Losing height lowers the top by shrink * (1 - pivot), and this puts it back. With pivot 0.5
    // and shrink 240 the panel rises by 120; children anchored to the bottom edge rise with it.
    panel->anchoredPosition.y += shrink * (1 - panel->pivot.y);
}

// --- pause and buttons

void GUIManager::Update() {
    // Window shape is polled each frame. A change of shape also refreshes a due footer through
    // UpdateResolution, so the banner needs checking only when the shape is unchanged.
    if (screen().width != laidWidth_ || screen().height != laidHeight_ ||
        screen().safe.bottom != laidSafeBottom_)
        UpdateResolution();
    else if (footerDue_ && AdsManager::Instance && AdsManager::Instance->GetBannerHeight() != laidBanner_)
        LayOutFooter();
    if (world().requireModule<Input>().backPressed()) ShowPausePanel();
}

void GUIManager::ShowPausePanel() {
    // Back key, button and loss of focus all arrive here, so this one test keeps the pause panel
    // from opening when the game state is false.
    if (!gameManager->GetGameState()) return;
    audioManager->PlayButton();
    world().time().timeScale = 0;
    UpdateAudioImage();
    SetShown(pausePanel, true);
    // Comes last, after the button sounds started above.
    audioManager->DisableAllAudio();
}

void GUIManager::ResumeGame() {
    audioManager->PlayButton();
    SetShown(pausePanel, false);
    world().time().timeScale = 1;
    audioManager->EnableAllAudio();
}

namespace {
// Clears what belongs to a single run and saves it. Level and high score are not touched, so they
// carry over to the next run.
void EndRun() {
    SaveManager::courseIndex = 0;
    SaveManager::score = 0;
    SaveManager::enemySpeed = 0;
    SaveManager::relivePlayer = false;
    SaveManager::SaveFileOrLog();
}
} // namespace

void GUIManager::BackToHome() {
    audioManager->PlayButton();
    // Undoes the zero that ShowPausePanel sets, before another scene is loaded.
    world().time().timeScale = 1;
    EndRun();
    world().LoadScene(0);
}

void GUIManager::RePlayGame() {
    audioManager->PlayButton();
    world().time().timeScale = 1;
    EndRun();
    world().LoadScene(1);
}

void GUIManager::ChangeAudio() {
    audioManager->ChangeAudioState();
    UpdateAudioImage();
}

void GUIManager::UpdateAudioImage() {
    const bool on = SaveManager::audioEnabled == 1;
    audioImage->sprite = on ? audioEnable : audioDisable;
    // Clicks only when sound is on, so turning it on is heard at once and turning it off stays
    // quiet.
    if (on) audioManager->PlayButton();
}

void GUIManager::Rate() {
    Application::OpenURL(Constant::game);
}

void GUIManager::Share() {
    NativeShare::Share();
}

void GUIManager::OnApplicationPause(bool paused) {
    // Saves on both calls, when the application is paused and when it returns.
    SaveManager::SaveFileOrLog();
    // A desktop window that loses focus or is minimised stops the race
    // rather than letting it run on unseen.
    if (paused && !pausePanel->activeSelf()) ShowPausePanel();
}

void GUIManager::OnApplicationQuit() {
    SaveManager::SaveFileOrLog();
}

// --- more games

void GUIManager::EnableMoreGames() {
    // The feed lives in the menu: a race opened without it has no games to show.
    VersionManager* vm = VersionManager::Instance.get();
    // An empty list covers a feed that is not configured, failed or has not arrived yet; the row
    // then stays as it was.
    if (!vm || vm->linkGameArray.empty()) return;
    SetShown(moreGamesGroup, true);
    const size_t games = std::min(vm->linkGameArray.size(), VersionManager::kMaxGames);
    // The icon list may be shorter than the link list, in which case the game gets a null icon and
    // the placeholder.
    for (size_t k = 0; k < games; ++k)
        CreateAdsMiniGame(k < vm->texture2DArray.size() ? &vm->texture2DArray[k] : nullptr,
                          vm->linkGameArray[k]);
    LayOutMoreGames(); // once for the whole row
}

void GUIManager::CreateAdsMiniGame(GameIcon* _texture2D, const std::string& linkGame) {
    // Every button shown opens something.
    if (!IsOpenableGameLink(linkGame)) return;
    Transform& content = moreGamesGroupContent->transform();
    // The template's position is relative to its parent, so it goes through the content's
    // transform to give the world position passed here.
    GameObject& button = Instantiate(
        *adsMiniGamePrefab, content.transformPoint(templatedata::Position(*adsMiniGamePrefab)), {}, &content);

    // Icons still downloading, failed or not an image get our placeholder.
    std::string sprite = kPlaceholderIcon;
    if (_texture2D && _texture2D->pixels) {
        if (_texture2D->spriteName.empty()) {
            // Named after a hash of the downloaded bytes, so equal icons get equal names. The name
            // is kept in the GameIcon, and later buttons use it without registering the sprite
            // again; a failed registration leaves it empty and the placeholder in use.
            const std::string name =
                "feed_icon_" + std::to_string(std::hash<std::string>{}(_texture2D->bytes));
            Renderer* r = world().module<Renderer>();
            // Headless without drawing there is nothing to draw into.
            if (!r || r->registerSprite(name, *_texture2D->pixels)) _texture2D->spriteName = name;
        }
        if (!_texture2D->spriteName.empty()) sprite = _texture2D->spriteName;
    }
    button.Require<Image>().sprite = sprite;
    // The link is captured by value, because the button outlives this call and the parameter is a
    // reference.
    button.Require<Button>().AddListener([linkGame] { Application::OpenURL(linkGame); });
}

// Centred rows, one or two, whichever leaves the larger cells: they shrink
// when more games come than a row holds at full size.
void GUIManager::LayOutMoreGames() {
    const RectTransform& box = moreGamesGroupContent->Require<RectTransform>();
    std::vector<RectTransform*> cells;
    // Cells already marked for destruction may still be among the children and would take up
    // places in the row.
    for (Transform* c : moreGamesGroupContent->transform().children())
        if (!c->gameObject().destroying()) cells.push_back(&c->gameObject().Require<RectTransform>());
    if (cells.empty()) return;
    const size_t n = cells.size();
    const float gap = 30;
    const float width = box.sizeDelta.x;
    const float height = box.sizeDelta.y;
    const float full =
        templatedata::Numbers(*adsMiniGamePrefab, "RectTransform", "sizeDelta", {180, 180, 0}).x;
    size_t rows = 1, columns = n;
    // Each cell takes its side plus one gap of the width, up to the template's full size. Six
    // cells in a width of 900 get 900 / 6 - 30 = 120.
    float side = std::min(full, width / static_cast<float>(n) - gap);
    if (n > 1) {
        // Rounded up, so the upper row takes the odd cell. Six cells in 900 x 420 make three
        // columns, and min(180, 270, 180) = 180 beats the 120 of a single row. On a tie one row is
        // kept.
        const size_t twoColumns = (n + 1) / 2;
        const float twoSide =
            std::min({full, width / static_cast<float>(twoColumns) - gap, height / 2 - gap});
        if (twoSide > side) {
            rows = 2;
            columns = twoColumns;
            side = twoSide;
        }
    }
    // With many cells in a narrow box the gap exceeds a cell's share and the side would turn
    // negative.
    side = std::max(side, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        const size_t row = i / columns, column = i % columns;
        // The last row holds what remains: five cells in three columns leave 5 - 3 = 2, and each
        // row is centred by its own count.
        const size_t inRow = row + 1 < rows ? columns : n - row * columns;
        RectTransform& rt = *cells[i];
        rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.sizeDelta = {side, side};
        // Offsets are from the centre of the box. With side 180 and gap 30, three cells sit at x
        // -210, 0 and 210, two at -105 and 105, and two rows at y 105 and -105.
        rt.anchoredPosition = {(static_cast<float>(column) - (static_cast<float>(inRow) - 1) / 2) *
                                   (side + gap),
                               ((static_cast<float>(rows) - 1) / 2 - static_cast<float>(row)) * (side + gap)};
    }
}

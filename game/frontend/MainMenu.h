#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class RectTransform;
class Image;
} // namespace engine

// The main menu: settings, sharing, rating, and the way into the race.
class MainMenu : public engine::Component {
  public:
    engine::Handle<engine::AudioSource> ButtonSource;
    engine::AudioClipRef buttonClip;
    engine::Handle<engine::RectTransform> pointer;
    engine::Handle<engine::RectTransform> level1;
    engine::Handle<engine::RectTransform> level2;
    engine::Handle<engine::Image> touchImage;
    engine::Handle<engine::Image> tiltImage;
    engine::Handle<engine::Image> audioImage;
    std::string audioEnable;
    std::string audioDisable;
    engine::Handle<engine::GameObject> startGameText;
    engine::Handle<engine::GameObject> startPanelShield;
    engine::Handle<engine::RectTransform> splashScene;
    engine::Handle<engine::GameObject> feedbackPanel;
    engine::Handle<engine::GameObject> quitPanel;
    // Under the steering choice: how the inputs at hand steer with it.
    engine::Handle<engine::GameObject> tiltHint;
    // The footer: how to work the menu with what the device has.
    engine::Handle<engine::GameObject> hint;

    // The chosen steering button's tint; the other one is white.
    static constexpr engine::Color kHighlight{0.3764706f, 1.0f, 0.7921569f, 1.0f};

    static void Describe(engine::Fields<MainMenu>& f);
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void ChooseLevel(int levelIndex);
    void ChangeControlType(int state);
    void ChangeAudio();
    void StartGame();
    void Share();
    void Rate();
    void FeedBack();
    void CloseFeedBackPanel();
    void QuitApp();
    void CloseQuitPanel();

    // Buttons bind only methods without arguments.
    void ChooseLevel0() { ChooseLevel(0); }
    void ChooseLevel1() { ChooseLevel(1); }
    void ChangeControlTypeTouch() { ChangeControlType(0); }
    void ChangeControlTypeTilt() { ChangeControlType(1); }

  private:
    void UpdateGUI();
    void MovePointer();
    void ShowControlType();
    void ShowInputHints();
    void PlayButtonAudio();
    engine::Routine StartGameProcess();

    // One wait, made at creation, serves every step of the start routine.
    engine::Seconds delay{0};
};

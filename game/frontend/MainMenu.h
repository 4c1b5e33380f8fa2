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
};

#include "game/frontend/MainMenu.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void MainMenu::Describe(Fields<MainMenu>& f) {
    f("ButtonSource", &MainMenu::ButtonSource)("buttonClip", &MainMenu::buttonClip)("pointer", &MainMenu::pointer)(
        "level1", &MainMenu::level1)("level2", &MainMenu::level2)("touchImage", &MainMenu::touchImage)(
        "tiltImage", &MainMenu::tiltImage)("audioImage", &MainMenu::audioImage)("audioEnable", &MainMenu::audioEnable)(
        "audioDisable", &MainMenu::audioDisable)("startGameText", &MainMenu::startGameText)(
        "startPanelShield", &MainMenu::startPanelShield)("splashScene", &MainMenu::splashScene)(
        "feedbackPanel", &MainMenu::feedbackPanel)("quitPanel", &MainMenu::quitPanel);
    f.method("ChangeAudio", &MainMenu::ChangeAudio)
        .method("StartGame", &MainMenu::StartGame)
        .method("Share", &MainMenu::Share)
        .method("Rate", &MainMenu::Rate)
        .method("FeedBack", &MainMenu::FeedBack)
        .method("CloseFeedBackPanel", &MainMenu::CloseFeedBackPanel)
        .method("QuitApp", &MainMenu::QuitApp)
        .method("CloseQuitPanel", &MainMenu::CloseQuitPanel);
}

void MainMenu::Awake() {}
void MainMenu::Start() {}
void MainMenu::Update() {}
void MainMenu::OnApplicationPause(bool) {}
void MainMenu::OnApplicationQuit() {}
void MainMenu::ChooseLevel(int) {}
void MainMenu::ChangeControlType(int) {}
void MainMenu::ChangeAudio() {}
void MainMenu::StartGame() {}
void MainMenu::Share() {}
void MainMenu::Rate() {}
void MainMenu::FeedBack() {}
void MainMenu::CloseFeedBackPanel() {}
void MainMenu::QuitApp() {}
void MainMenu::CloseQuitPanel() {}

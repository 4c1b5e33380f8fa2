/*
 * Runs the menu on top of the static settings in SaveManager. Awake loads them and paints the
 * interface from them; the button methods then change a setting, update its marker or image and
 * play a click. Changes stay in memory until a save, which happens on pause, on quit and just
 * before the race loads. StartGame hands over to a routine that blinks the start text, wipes the
 * splash across and loads the race scene. Update refreshes the input hints each frame and opens
 * the quit panel on a back press.
 */
#include "game/frontend/MainMenu.h"

#include <limits>

#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Constant.h"
#include "game/core/SaveManager.h"
#include "game/frontend/NativeShare.h"
#include "game/frontend/OptimizePerformance.h"

using namespace engine;

void MainMenu::Describe(Fields<MainMenu>& f) {
    // The last two fields are optional; Say accepts a null line for that reason.
    f.required("ButtonSource", &MainMenu::ButtonSource)
        .required("buttonClip", &MainMenu::buttonClip)
        .required("pointer", &MainMenu::pointer)
        .required("level1", &MainMenu::level1)
        .required("level2", &MainMenu::level2)
        .required("touchImage", &MainMenu::touchImage)
        .required("tiltImage", &MainMenu::tiltImage)
        .required("audioImage", &MainMenu::audioImage)
        .required("audioEnable", &MainMenu::audioEnable)
        .required("audioDisable", &MainMenu::audioDisable)
        .required("startGameText", &MainMenu::startGameText)
        .required("startPanelShield", &MainMenu::startPanelShield)
        .required("splashScene", &MainMenu::splashScene)
        .required("feedbackPanel", &MainMenu::feedbackPanel)
        .required("quitPanel", &MainMenu::quitPanel)
        .optional("tiltHint", &MainMenu::tiltHint)
        .optional("hint", &MainMenu::hint);
    // ChooseLevel and ChangeControlType take an argument, so their fixed-value wrappers are bound
    // in their place.
    f.method("ChooseLevel0", &MainMenu::ChooseLevel0)
        .method("ChooseLevel1", &MainMenu::ChooseLevel1)
        .method("ChangeControlTypeTouch", &MainMenu::ChangeControlTypeTouch)
        .method("ChangeControlTypeTilt", &MainMenu::ChangeControlTypeTilt)
        .method("ChangeAudio", &MainMenu::ChangeAudio)
        .method("StartGame", &MainMenu::StartGame)
        .method("Share", &MainMenu::Share)
        .method("Rate", &MainMenu::Rate)
        .method("FeedBack", &MainMenu::FeedBack)
        .method("CloseFeedBackPanel", &MainMenu::CloseFeedBackPanel)
        .method("QuitApp", &MainMenu::QuitApp)
        .method("CloseQuitPanel", &MainMenu::CloseQuitPanel);
}

void MainMenu::Awake() {
    delay = Seconds{0.085f};
    // An unreadable file leaves the settings as they are; the menu goes on.
    SaveManager::LoadFileOrLog();
    // Has to follow the load, or the pointer, colours and audio icon would show the values from
    // before it. It also switches device motion to suit the loaded control type.
    UpdateGUI();
    // Gives the next race the long countdown; PlayerManager::PrepareRunning clears the flag, so
    // restarts get the short one.
    SaveManager::firstPlay = true;
    // A peer's file may already hold the largest count.
    if (SaveManager::playCounts < std::numeric_limits<int>::max()) ++SaveManager::playCounts;
    // Tested for equality after the increment, so the panel opens at counts 6 and 25 and not on
    // the visits between or after.
    if (SaveManager::playCounts == 6 || SaveManager::playCounts == 25) feedbackPanel->SetActive(true);
}

void MainMenu::Start() {
    // Called from Start because OptimizePerformance sets its Instance in Awake.
    OptimizePerformance::Instance->OptimizeMemory();
}

namespace {
// How each input steers under the chosen control, in a line.
std::string SteeringLine(ControlType control, const Input::Devices& d) {
    const bool keys = d.keyboard, stick = d.pad;
    if (control == ControlType::TOUCH) {
        if (keys && stick) return "Hold a side, the arrow keys or the stick";
        if (keys) return "Hold a side of the screen, or the arrow keys";
        if (stick) return "Hold a side of the screen, or the stick";
        return "Hold a side of the screen to steer";
    }
    // Under tilt control the sensor decides the wording: with one, keys and stick are named as
    // extras; without one, they are what does the tilting.
    if (d.tiltSensor) {
        if (keys && stick) return "Tilt the device, the arrow keys or the stick";
        if (keys) return "Tilt the device, or the arrow keys";
        if (stick) return "Tilt the device, or the stick";
        return "Tilt the device to steer";
    }
    if (keys && stick) return "No tilt sensor: the arrow keys and the stick tilt";
    if (keys) return "No tilt sensor: the arrow keys tilt";
    if (stick) return "No tilt sensor: the stick tilts";
    // With no sensor, keyboard or pad nothing can tilt, so the line points to the other control
    // type.
    return "No tilt sensor: choose TOUCH to steer";
}

std::string MenuHint(const Input::Devices& d) {
    // A keyboard takes precedence when a pad is connected as well.
    if (d.keyboard) return "Click or tap, or arrows and Enter. Esc to quit.";
    if (d.pad) return "Tap, or the d-pad and A. B to quit.";
    return "Tap a button to choose it.";
}

void Say(GameObject* line, const std::string& text) {
    if (!line) return;
    // Runs every frame, so the text is written only when it differs. It is set before the line is
    // activated, so a hidden line does not appear with old words.
    if (auto* t = line->GetComponent<Text>(); t && t->text != text) t->text = text;
    if (!line->activeSelf()) line->SetActive(true);
}
} // namespace

// Sensors, pads and keyboards can come and go while the menu shows.
void MainMenu::ShowInputHints() {
    const Input& in = world().requireModule<Input>();
    Say(tiltHint.get(), SteeringLine(SaveManager::controlType, in.devices()));
    Say(hint.get(), MenuHint(in.devices()));
}

void MainMenu::Update() {
    ShowInputHints();
    if (world().requireModule<Input>().backPressed()) {
        PlayButtonAudio();
        // A back press only opens the panel; closing it is left to CloseQuitPanel.
        quitPanel->SetActive(true);
    }
}

void MainMenu::OnApplicationPause(bool) {
    // The pause flag is ignored, so the settings are saved whichever way it changes. A mobile
    // system may end a paused app without a quit call, which makes this the save to rely on.
    SaveManager::SaveFileOrLog();
}

void MainMenu::OnApplicationQuit() {
    SaveManager::SaveFileOrLog();
}

void MainMenu::UpdateGUI() {
    MovePointer();
    ShowControlType();
    audioImage->sprite = SaveManager::audioEnabled == 1 ? audioEnable : audioDisable;
}

// Interface objects have no world position of their own: the marker's pivot
// goes to the height of the entry's pivot on the screen, whatever their parents.
void MainMenu::MovePointer() {
    // Level indices start at 0 but the handles at 1: index 0 picks level1, and any other value
    // picks level2.
    const RectTransform* entry = SaveManager::level == 0 ? level1.get() : level2.get();
    UiPlacement at = RectTransform::Place(entry->gameObject());
    UiPlacement now = RectTransform::Place(pointer->gameObject());
    // Dividing the marker's own scale out of its screen scale leaves that of its parents, which
    // turns a screen distance into anchoredPosition units. With a screen scale of 3 and a local
    // scale of 1.5 the parents give 2, so a gap of 100 moves the marker by 50. A zero parent scale
    // is skipped to avoid dividing by it.
    float parentScale = now.scale.y / pointer->transform().localScale().y;
    if (parentScale != 0) pointer->anchoredPosition.y += (at.origin.y - now.origin.y) / parentScale;
}

void MainMenu::ShowControlType() {
    bool tilt = SaveManager::controlType == ControlType::TILT;
    touchImage->color = tilt ? Color::white() : kHighlight;
    tiltImage->color = tilt ? kHighlight : Color::white();
    // Device motion is on only while tilt is the chosen control.
    engine::Application::UseDeviceMotion(tilt);
}

void MainMenu::PlayButtonAudio() {
    bool played = SaveManager::audioEnabled == 1;
    if (played) ButtonSource->PlayOneShot(buttonClip);
    Trace("sound", {{"op", "PlayButtonAudio"}, {"played", played}});
}

void MainMenu::ChooseLevel(int levelIndex) {
    // Stored before MovePointer, which reads the level back from SaveManager.
    SaveManager::level = levelIndex;
    MovePointer();
    PlayButtonAudio();
}

void MainMenu::ChangeControlType(int state) {
    // Zero means touch; any other value means tilt.
    SaveManager::controlType = state != 0 ? ControlType::TILT : ControlType::TOUCH;
    ShowControlType();
    PlayButtonAudio();
}

void MainMenu::ChangeAudio() {
    if (SaveManager::audioEnabled == 1) {
        SaveManager::audioEnabled = 0;
        audioImage->sprite = audioDisable;
    } else {
        SaveManager::audioEnabled = 1;
        audioImage->sprite = audioEnable;
        // The click comes after the setting is switched on, because PlayButtonAudio tests it.
        // Switching off stays silent.
        PlayButtonAudio();
    }
}

void MainMenu::StartGame() {
    startPanelShield->SetActive(true);
    PlayButtonAudio();
    StartCoroutine(StartGameProcess());
}

Routine MainMenu::StartGameProcess() {
    // The waits add up to seven delays of 0.085 s plus the 0.7 s wipe, about 1.3 s from press to
    // scene load.
    co_await delay;
    // Starts and ends hidden, so the text blinks three times before it is left showing.
    for (bool shown : {false, true, false, true, false}) {
        startGameText->SetActive(shown);
        co_await delay;
    }
    startGameText->SetActive(true);
    const float width = gameObject().Require<RectTransform>().rectSize().x;
    co_await Wipe(*splashScene, width, 0.7f);
    // Sets the final size outright, so that it does not depend on where the wipe's last step
    // landed.
    splashScene->sizeDelta = {width, 0};
    co_await delay;
    // Saved before the scene change, so that the choices made here are on file before the menu
    // goes.
    SaveManager::SaveFileOrLog();
    world().LoadScene(1);
}

void MainMenu::Share() {
    NativeShare::Share();
}

void MainMenu::Rate() {
    Application::OpenURL(Constant::game);
}

void MainMenu::FeedBack() {
    Application::OpenURL(Constant::game);
    // Opening the page also closes the panel; Rate opens the same address but has no panel to
    // close.
    feedbackPanel->SetActive(false);
}

void MainMenu::CloseFeedBackPanel() {
    PlayButtonAudio();
    feedbackPanel->SetActive(false);
}

void MainMenu::QuitApp() {
    Application::Quit();
}

void MainMenu::CloseQuitPanel() {
    PlayButtonAudio();
    quitPanel->SetActive(false);
}

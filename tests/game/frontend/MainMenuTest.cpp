/*
 * Plays the main menu frame by frame in a headless game: taps, keys and direct clicks go in, and
 * the outcome is read from the scene's objects, SaveManager's static fields, the stored progress
 * file and the trace. Scene 0 is the menu and scene 1 the race. Tests that need an earlier state
 * create the game with scene -1, write a progress file and only then load the menu, because
 * opening it reads the file and counts one more start. Settings changed in the menu live in memory
 * until something saves, so tests compare SaveManager with the file to tell the two apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Trace.h"
#include "engine/input/DesktopInput.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/OpenLink.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/HeadlessGame.h"
#include "game/core/Constant.h"
#include "game/core/ProgressFile.h"
#include "game/core/SaveManager.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/NativeShare.h"
#include "tests/support/Printers.h"
#include "tests/support/Seams.h"

using namespace engine;

namespace {

// Watches the trace for the menu's clicks, saves and links.
struct MainMenuTest : ::testing::Test {
    // The hooks set in SetUp write into these vectors. Members are destroyed in reverse order, so
    // the vectors must stay above seams to outlive it.
    std::vector<Json> events;
    std::vector<std::string> links, clipboard;
    testsupport::Seams seams;

    void SetUp() override {
        seams.trace([this](const Json& j) { events.push_back(j); });
        // Returning true reports the link as opened, so the menu takes its path for success and no
        // browser starts.
        seams.links([this](const std::string& url, std::string*) {
            links.push_back(url);
            return true;
        });
        seams.clipboard([this](const std::string& text, std::string*) {
            clipboard.push_back(text);
            return true;
        });
        seams.notices([](const std::string&, float) {});
    }

    // Without a key it counts every event of that name; with one, only events whose field equals
    // value. A missing field reads as null, so it does not match true or false.
    int count(const std::string& event, const char* key = nullptr, Json value = nullptr) const {
        int n = 0;
        for (const Json& e : events)
            if (e["event"] == event && (!key || e.value(key, Json()) == value)) ++n;
        return n;
    }
    // Only sounds that were really played count, so a button pressed with the sound off adds
    // nothing here.
    int clicks() const { return count("sound", "played", true); }
    int saves() const { return count("save"); }
};

// The placement is the one at the time of the call; a test that moves something has to ask again.
UiPlacement PlaceOf(HeadlessGame& g, const char* name) {
    GameObject* o = g.find(name);
    EXPECT_NE(o, nullptr) << name;
    return RectTransform::Place(*o);
}

// The reference points into the loaded scene, so fetch it again after each scene load. The object
// must exist and have an Image.
Image& ImageOf(HeadlessGame& g, const char* name) {
    return *g.find(name)->GetComponent<Image>();
}

// A press and release of the mouse over the object's centre, as a player's tap.
void Tap(HeadlessGame& g, const char* name) {
    Vec2 at = PlaceOf(g, name).rect().center();
    g.engine().input().pointerDown(Input::kMousePointer, at);
    // The frame between press and release lets the game see the pointer held down; the second
    // frame lets it act on the release. A tap with both in one frame has its own test below.
    g.frames(1);
    g.engine().input().pointerUp(Input::kMousePointer, at);
    g.frames(1);
}

// Reads the file itself and not SaveManager's fields, which may hold changes not yet saved. A
// failed read fails the test and gives default values, so the caller's comparisons can still run.
game::PlayerData StoredProgress() {
    game::ReadResult r = game::ReadProgressFile(SaveManager::Path());
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : game::PlayerData{};
}

// Stores a progress file as an earlier run left it, then opens the menu.
void OpenMenuWith(HeadlessGame& g, int level, ControlType control, int audio, int playCounts) {
    SaveManager::level = level;
    SaveManager::controlType = control;
    SaveManager::audioEnabled = audio;
    SaveManager::playCounts = playCounts;
    // A failure here leaves only this helper; the calling test goes on with no menu loaded.
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    // Clears the values just set, so what the menu shows afterwards can have come only from the
    // file.
    SaveManager::ResetForTests();
    // Opening the menu adds one to the stored count: a playCounts of 5 makes this the sixth start.
    g.loadScene(0);
}

TEST_F(MainMenuTest, FirstLaunchWritesTheFileAndShowsTheInitialSettings) {
    HeadlessGame g({.scene = 0});
    EXPECT_TRUE(std::filesystem::exists(SaveManager::Path()));
    EXPECT_EQ(SaveManager::playCounts, 1);
    EXPECT_TRUE(SaveManager::firstPlay);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.y, PlaceOf(g, "Level1").origin.y);
    EXPECT_EQ(ImageOf(g, "TouchButton").color, MainMenu::kHighlight);
    EXPECT_EQ(ImageOf(g, "TiltButton").color, Color::white());
    EXPECT_EQ(ImageOf(g, "SoundButton").sprite, "menu_sound_on");
    EXPECT_FALSE(g.shown("FeedbackPanel"));
    EXPECT_FALSE(g.shown("QuitPanel"));
    EXPECT_FALSE(g.shown("StartShield"));
    // Idle frames must neither leave the menu nor make a click.
    g.frames(3);
    EXPECT_EQ(g.world().sceneIndex(), 0);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(MainMenuTest, StoredSettingsAreShownAndAnUnreadableFileKeepsTheCurrentOnes) {
    HeadlessGame g({.scene = -1});
    OpenMenuWith(g, 1, ControlType::TILT, 0, 9);
    // Nine starts were stored and this one is the tenth.
    EXPECT_EQ(SaveManager::playCounts, 10);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.y, PlaceOf(g, "Level2").origin.y);
    EXPECT_EQ(ImageOf(g, "TouchButton").color, Color::white());
    EXPECT_EQ(ImageOf(g, "TiltButton").color, MainMenu::kHighlight);
    EXPECT_EQ(ImageOf(g, "SoundButton").sprite, "menu_sound_off");

    // A damaged file: the menu still opens, with the values it had.
    { std::ofstream(SaveManager::Path(), std::ios::binary) << "not a progress file"; }
    // The scene loads again without a reset, so SaveManager still holds level 1 and ten starts.
    // The failed read leaves them alone and the count goes on to 11.
    g.loadScene(0);
    EXPECT_EQ(SaveManager::level, 1);
    EXPECT_EQ(SaveManager::playCounts, 11);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.y, PlaceOf(g, "Level2").origin.y);
    // The failure must be traced once; the good load before it does not count.
    EXPECT_EQ(count("load", "ok", false), 1);

    // Only a stored 1 is sound on, as the race hears it.
    OpenMenuWith(g, 0, ControlType::TOUCH, 2, 0);
    EXPECT_EQ(ImageOf(g, "SoundButton").sprite, "menu_sound_off");
}

// Every race started from the menu is a first race: the starting grid and the
// long intro come back after going home.
TEST_F(MainMenuTest, EachVisitToTheMenuBringsBackTheStartingGrid) {
    HeadlessGame g({.scene = 0});
    // The second visit is the one that matters: it would show anything the first race left behind
    // in static state.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(g.click("StartButton"));
        ASSERT_TRUE(g.until([&] { return g.world().sceneIndex() == 1; }, 3));
        // One frame in the race, so that the grid is counted before the cars have driven on.
        g.frames(1);
        EXPECT_EQ(g.withTag("enemy").size(), 7u);
        g.seconds(3);
        ASSERT_TRUE(g.click("PauseButton"));
        ASSERT_TRUE(g.click("PauseHomeButton"));
        ASSERT_TRUE(g.until([&] { return g.world().sceneIndex() == 0; }, 1));
        g.frames(2);
    }
}

TEST_F(MainMenuTest, TheFeedbackPanelAsksAtTheSixthAndTwentyFifthStartOnly) {
    HeadlessGame g({.scene = -1});
    // Every return from the race saves before the menu opens again.
    for (int start = 1; start <= 26; ++start) {
        g.loadScene(0);
        g.frames(1);
        // Stops at the first wrong count, since the starts after it would be off as well.
        ASSERT_EQ(SaveManager::playCounts, start);
        EXPECT_EQ(g.shown("FeedbackPanel"), start == 6 || start == 25) << "start " << start;
        // The menu reads the count from the file each time it opens, so the next start goes on
        // from the number stored here.
        SaveManager::SaveFile();
    }
}

TEST_F(MainMenuTest, TheStartCountStopsAtItsLargestValue) {
    // A file the .NET serializer wrote with the count at its maximum.
    HeadlessGame g({.scene = -1});
    // The file has to be in place before the menu first loads. copy_file throws if the target
    // exists, so nothing may have saved before this.
    std::filesystem::copy_file(std::filesystem::path(KESTRUN_TEST_FIXTURES_DIR) / "progress" /
                                   "dotnet-tilt5-unicode.dat",
                               SaveManager::Path());
    // The first start reads the fixture, the second a file that SaveManager wrote itself. One more
    // than the largest int would overflow, so the count has to stay where it is both times.
    for (int start = 0; start < 2; ++start) {
        g.loadScene(0);
        g.frames(1);
        EXPECT_EQ(SaveManager::playCounts, std::numeric_limits<int>::max());
        EXPECT_FALSE(g.shown("FeedbackPanel"));
        ASSERT_TRUE(SaveManager::SaveFile().ok());
    }
    EXPECT_EQ(StoredProgress().playCounts, std::numeric_limits<int>::max());
}

TEST_F(MainMenuTest, LevelAndSteeringButtonsChangeTheSettingsWithAClick) {
    HeadlessGame g({.scene = 0});
    // Choosing a level moves the pointer up or down only; x is kept to check that it does not
    // drift.
    const float x = PlaceOf(g, "Pointer").origin.x;

    Tap(g, "Level2");
    EXPECT_EQ(SaveManager::level, 1);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.y, PlaceOf(g, "Level2").origin.y);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.x, x);
    EXPECT_EQ(clicks(), 1);
    Tap(g, "Level1");
    EXPECT_EQ(SaveManager::level, 0);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.y, PlaceOf(g, "Level1").origin.y);
    EXPECT_EQ(clicks(), 2);

    Tap(g, "TiltButton");
    EXPECT_EQ(SaveManager::controlType, ControlType::TILT);
    EXPECT_EQ(ImageOf(g, "TiltButton").color, MainMenu::kHighlight);
    EXPECT_EQ(ImageOf(g, "TouchButton").color, Color::white());
    Tap(g, "TouchButton");
    EXPECT_EQ(SaveManager::controlType, ControlType::TOUCH);
    EXPECT_EQ(ImageOf(g, "TouchButton").color, MainMenu::kHighlight);
    EXPECT_EQ(ImageOf(g, "TiltButton").color, Color::white());
    EXPECT_EQ(clicks(), 4);

    // Odd arguments still land somewhere sensible.
    MainMenu* menu = g.find("MainMenu")->GetComponent<MainMenu>();
    // Called directly, because no button sends such values: 7 puts the pointer at the last level,
    // and -3 chooses tilt.
    menu->ChooseLevel(7);
    EXPECT_FLOAT_EQ(PlaceOf(g, "Pointer").origin.y, PlaceOf(g, "Level2").origin.y);
    menu->ChangeControlType(-3);
    EXPECT_EQ(SaveManager::controlType, ControlType::TILT);
}

TEST_F(MainMenuTest, SoundOffIsSilentAndSoundOnClicks) {
    HeadlessGame g({.scene = 0, .sound = true});
    AudioDevice& out = g.engine().audio()->device();
    // Gives the highest absolute sample since the last call, as each call takes the captured
    // samples out of the device.
    auto loudness = [&] {
        float peak = 0;
        for (float s : out.takeCaptured())
            peak = std::max(peak, std::abs(s));
        return peak;
    };
    g.frames(5);
    // The result is dropped on purpose: this throws away what the opening frames captured, so the
    // next peak belongs to the steps below alone.
    loudness();

    g.click("SoundButton");
    g.frames(20);
    EXPECT_EQ(SaveManager::audioEnabled, 0);
    EXPECT_EQ(ImageOf(g, "SoundButton").sprite, "menu_sound_off");
    // Switching the sound off is itself silent: the setting changes before the click would play.
    EXPECT_EQ(clicks(), 0);
    g.click("Level2");
    g.frames(20);
    EXPECT_EQ(loudness(), 0.0f);

    g.click("SoundButton");
    g.frames(20);
    EXPECT_EQ(SaveManager::audioEnabled, 1);
    EXPECT_EQ(ImageOf(g, "SoundButton").sprite, "menu_sound_on");
    // The one click is that of switching the sound on; the press on Level2 was made while it was
    // off.
    EXPECT_EQ(clicks(), 1);
    EXPECT_GT(loudness(), 0.05f);
}

TEST_F(MainMenuTest, StartBlinksWipesSavesAndLoadsTheRace) {
    // 0.085 s is five frames of 0.017 s; a window wider than 9:16 holds the
    // menu in a 9:16 column, and the wipe grows to the menu's own width.
    HeadlessGame g({.scene = 0, .width = 1200, .height = 1920, .dt = 0.017f});
    // The column is 1920 * 9 / 16 = 1080 wide, not the window's 1200.
    const float width = g.find("MainMenu")->GetComponent<RectTransform>()->rectSize().x;
    ASSERT_NEAR(width, 1080, 0.5f);
    const int countBefore = SaveManager::playCounts;
    // Looks the object up on each call and must not be used once the race has loaded, as the
    // menu's objects are gone by then.
    auto wipe = [&] { return g.find("SplashScene")->GetComponent<RectTransform>()->sizeDelta; };

    ASSERT_TRUE(g.click("StartButton"));
    EXPECT_TRUE(g.shown("StartShield"));
    EXPECT_EQ(clicks(), 1);

    std::vector<int> toggles;
    bool text = true;
    int fullAt = -1, loadedAt = -1;
    float lastWidth = 0;
    // 90 frames of 0.017 s are about 1.5 s; if the race has not loaded by then, loadedAt stays -1
    // and the check below fails.
    for (int f = 1; f <= 90 && loadedAt < 0; ++f) {
        g.frames(1);
        // Has to come before the lookups below, which need the menu's objects.
        if (g.world().sceneIndex() == 1) {
            loadedAt = f;
            break;
        }
        if (g.shown("StartText") != text) {
            // Records the frame of each change. Six changes leave the text shown again, as it
            // began.
            text = !text;
            toggles.push_back(f);
        }
        float w = wipe().x;
        EXPECT_GE(w, lastWidth) << "frame " << f;
        EXPECT_EQ(wipe().y, 0) << "frame " << f;
        if (f < 30) {
            EXPECT_EQ(w, 0) << "frame " << f;
        } else if (f == 30) {
            // The wipe takes its first step in the frame of the last blink: 1080 * 0.017 / 0.7 is
            // about 26 units.
            EXPECT_NEAR(w, width * 0.017f / 0.7f, 0.5f);
        }
        if (fullAt < 0 && w >= width) fullAt = f;
        lastWidth = w;
    }
    EXPECT_EQ(toggles, (std::vector<int>{5, 10, 15, 20, 25, 30}));
    // Frames 30 to 71 are 42 steps, or 0.714 s; 41 steps would be 0.697 s, just short of full
    // width.
    EXPECT_EQ(fullAt, 71); // 42 frames of 0.017 s pass 0.7 s
    EXPECT_EQ(loadedAt, 77);

    // The save came in the frame of the load and holds the new count.
    const uint64_t loadFrame = g.world().time().frameCount;
    int savesThen = 0;
    for (const Json& e : events)
        if (e["event"] == "save" && e["f"].get<uint64_t>() == loadFrame && e["ok"].get<bool>()) ++savesThen;
    // At least one, because more than one save in that frame does no harm.
    EXPECT_GE(savesThen, 1);
    // Starting a race does not count as a start; the count went up when the menu opened.
    EXPECT_EQ(StoredProgress().playCounts, countBefore);
    EXPECT_EQ(countBefore, 1);
    EXPECT_TRUE(SaveManager::firstPlay);
}

// The feedback panel that opens on the sixth start: where the keys have been
// in use it shows its focus at once; otherwise the first Enter shows where
// the focus is and presses nothing unseen.
TEST_F(MainMenuTest, TheFeedbackPanelShowsItsFocusBeforeEnterPressesIt) {
    struct Case {
        const char* name;
        bool keysBefore;
    };
    for (const Case c : {Case{"a fresh launch", false}, Case{"after the keys", true}}) {
        SCOPED_TRACE(c.name);
        HeadlessGame g({.scene = 0});
        if (c.keysBefore) {
            // The key makes the focus visible before the panel exists, and that has to survive the
            // scene load in OpenMenuWith.
            g.pressKey(DesktopInput::Key::Down);
            g.frames(1);
        }
        OpenMenuWith(g, 0, ControlType::TOUCH, 1, 5);
        ASSERT_TRUE(g.shown("FeedbackPanel"));
        // The panel needs a frame to take the focus.
        g.frames(1);
        const UiSystem& ui = g.engine().ui();
        EXPECT_EQ(ui.focusVisible(), c.keysBefore);
        if (!c.keysBefore) {
            g.pressKey(DesktopInput::Key::Enter);
            g.frames(1);
            EXPECT_TRUE(g.shown("FeedbackPanel")) << "the first Enter only shows the focus";
            EXPECT_TRUE(ui.focusVisible());
        }
        // Both cases meet here with the focus visible on the close button, so the next Enter
        // closes the panel.
        EXPECT_EQ(ui.focused(), g.find("FeedbackCloseButton"));
        g.pressKey(DesktopInput::Key::Enter);
        g.frames(1);
        EXPECT_FALSE(g.shown("FeedbackPanel"));
    }
}

TEST_F(MainMenuTest, TheShieldKeepsPointerAndKeysOffTheMenuWhileStarting) {
    HeadlessGame g({.scene = 0});
    // Focus on START by keys, press it, then try again with Enter and the mouse.
    g.engine().ui().setFocus(g.find("StartButton"));
    g.pressNav(NavKey::Submit);
    g.frames(1);
    ASSERT_TRUE(g.shown("StartShield"));
    EXPECT_EQ(clicks(), 1);
    // Enter, two taps and then Down with Enter are each tried against the shield. If one got
    // through, there would be a second click or level 1.
    g.pressNav(NavKey::Submit);
    g.frames(1);
    Tap(g, "StartButton");
    Tap(g, "Level2");
    g.pressNav(NavKey::Down);
    g.pressNav(NavKey::Submit);
    g.frames(1);
    EXPECT_EQ(SaveManager::level, 0);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(g.until([&] { return g.world().sceneIndex() == 1; }, 3));
    // The save made on leaving for the race must hold the untouched level too.
    EXPECT_EQ(StoredProgress().level, 0);
}

TEST_F(MainMenuTest, KeysVisitEveryMenuButtonInScreenOrderAndOnlyThePanelWhenItIsOpen) {
    HeadlessGame g({.scene = 0});
    // Down from nothing: every button once, top to bottom and left to right.
    const std::vector<std::string> order = {"Level1",      "Level2",      "TouchButton", "TiltButton",
                                            "StartButton", "SoundButton", "ShareButton", "RateButton"};
    std::vector<std::string> seen;
    // Exactly as many presses as there are buttons: the first one lands on Level1, so a button
    // skipped or visited twice breaks the order.
    for (size_t i = 0; i < order.size(); ++i) {
        g.pressKey(DesktopInput::Key::Down);
        g.frames(1);
        GameObject* f = g.engine().ui().focused();
        seen.push_back(f ? f->name() : "none");
    }
    EXPECT_EQ(seen, order);
    // Keys pressed in one frame are handled one by one: from RateButton up over ShareButton and
    // SoundButton to StartButton.
    for (int i = 0; i < 3; ++i) // Up goes back the same way
        g.pressKey(DesktopInput::Key::Up);
    g.frames(1);
    EXPECT_EQ(g.engine().ui().focused(), g.find("StartButton"));
    // Left goes back through the same order: from StartButton over TiltButton to TouchButton.
    g.pressKey(DesktopInput::Key::Left);
    g.pressKey(DesktopInput::Key::Left);
    g.frames(1);
    EXPECT_EQ(g.engine().ui().focused(), g.find("TouchButton"));
    g.pressKey(DesktopInput::Key::Right);
    g.pressKey(DesktopInput::Key::Enter);
    g.frames(1);
    EXPECT_EQ(SaveManager::controlType, ControlType::TILT);
    // From TiltButton two steps up pass TouchButton and reach Level2, which Space then presses.
    g.pressKey(DesktopInput::Key::Up);
    g.pressKey(DesktopInput::Key::Up);
    g.pressKey(DesktopInput::Key::Space);
    g.frames(1);
    EXPECT_EQ(SaveManager::level, 1);

    // Back opens the quit panel; the keys now move among its buttons only, and
    // the first Enter presses its default, the cancel button.
    g.pressKey(DesktopInput::Key::Escape);
    g.frames(1);
    ASSERT_TRUE(g.shown("QuitPanel"));
    // The keys used above already made the focus visible, so this Enter presses at once instead of
    // only showing where it is.
    g.pressKey(DesktopInput::Key::Enter);
    g.frames(1);
    EXPECT_FALSE(g.shown("QuitPanel"));
    g.pressKey(DesktopInput::Key::Escape);
    g.frames(1);
    for (auto k : {DesktopInput::Key::Down, DesktopInput::Key::Up, DesktopInput::Key::Left,
                   DesktopInput::Key::Right}) {
        g.pressKey(k);
        g.frames(1);
        GameObject* f = g.engine().ui().focused();
        EXPECT_TRUE(f == g.find("QuitYesButton") || f == g.find("QuitNoButton")) << (f ? f->name() : "none");
    }
    // Moving over the yes button must not press it.
    EXPECT_FALSE(g.engine().quitting());
}

TEST_F(MainMenuTest, BackTwiceClicksTwiceAndOnlyCancelClosesTheQuitPanel) {
    HeadlessGame g({.scene = 0});
    g.pressBack();
    g.frames(1);
    EXPECT_TRUE(g.shown("QuitPanel"));
    EXPECT_EQ(clicks(), 1);
    g.pressBack();
    g.frames(1);
    EXPECT_TRUE(g.shown("QuitPanel"));
    EXPECT_EQ(clicks(), 2);
    // Ten idle frames show that one press of Back is answered once and not again in later frames.
    g.frames(10);
    EXPECT_EQ(clicks(), 2);
    Tap(g, "QuitNoButton");
    EXPECT_FALSE(g.shown("QuitPanel"));
    EXPECT_EQ(clicks(), 3);
}

TEST_F(MainMenuTest, QuitLeavesTheSaveToTheQuitNotification) {
    HeadlessGame g({.scene = 0});
    // Changes the level in memory only, which lets the checks below tell whether the file was
    // written.
    g.click("Level2");
    g.pressBack();
    g.frames(1);
    const int before = saves(), clicksBefore = clicks();
    Tap(g, "QuitYesButton");
    EXPECT_TRUE(g.engine().quitting());
    // The yes button only asks the engine to quit. It saves nothing and makes no click, and the
    // file still holds level 0 until shutdown.
    EXPECT_EQ(saves(), before);
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(StoredProgress().level, 0);
    g.engine().shutdown();
    // Exactly one save on the way out; the button saving as well would make it two.
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(StoredProgress().level, 1);
}

TEST_F(MainMenuTest, PauseAndResumeEachSave) {
    HeadlessGame g({.scene = 0});
    g.click("TiltButton");
    const int before = saves();
    g.world().ApplicationPause(true);
    EXPECT_EQ(saves(), before + 1);
    // The file keeps the steering as a number: 1 for tilt and 0 for touch.
    EXPECT_EQ(StoredProgress().controlType, 1);
    g.click("TouchButton");
    // Coming back saves too, so a choice made between the two calls is stored as well.
    g.world().ApplicationPause(false);
    EXPECT_EQ(saves(), before + 2);
    EXPECT_EQ(StoredProgress().controlType, 0);
}

TEST_F(MainMenuTest, ShareRateAndFeedback) {
    HeadlessGame g({.scene = -1});
    OpenMenuWith(g, 0, ControlType::TOUCH, 1, 5); // the sixth start asks for feedback
    ASSERT_TRUE(g.shown("FeedbackPanel"));

    // The panel covers the menu, so this tap must not reach the level button.
    Tap(g, "Level2"); // under the panel
    EXPECT_EQ(SaveManager::level, 0);
    Tap(g, "FeedbackRateButton");
    EXPECT_FALSE(g.shown("FeedbackPanel"));
    EXPECT_EQ(links, std::vector<std::string>{Constant::game});
    // Rating and sharing make no click sound; closing the panel does, as the end of this test
    // shows.
    EXPECT_EQ(clicks(), 0);

    Tap(g, "RateButton");
    EXPECT_EQ(links, (std::vector<std::string>{Constant::game, Constant::game}));
    Tap(g, "ShareButton");
    EXPECT_EQ(clipboard, std::vector<std::string>{NativeShare::Message()});
    EXPECT_EQ(clicks(), 0);

    // Shown by hand, since the menu opens the panel only at certain start counts.
    g.find("FeedbackPanel")->SetActive(true);
    Tap(g, "FeedbackCloseButton");
    EXPECT_FALSE(g.shown("FeedbackPanel"));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(links.size(), 2u);
}

} // namespace

TEST_F(MainMenuTest, AnInstantTapByFingerOrMouseOnSoundAndTiltChangesBoth) {
    for (int pointer : {Input::kFingerPointers, Input::kMousePointer}) {
        HeadlessGame g({.scene = -1});
        // A new game and file for each pointer, so that the second round starts again from sound
        // on and touch steering.
        OpenMenuWith(g, 0, ControlType::TOUCH, 1, 0);
        for (const char* name : {"SoundButton", "TiltButton"}) {
            Vec2 at = PlaceOf(g, name).rect().center();
            g.engine().input().pointerDown(pointer, at);
            // Down and up arrive before any frame runs, so the press must not be lost although the
            // pointer is never seen held.
            g.engine().input().pointerUp(pointer, at);
            g.frames(1);
        }
        EXPECT_EQ(SaveManager::audioEnabled, 0) << pointer;
        EXPECT_EQ(SaveManager::controlType, ControlType::TILT) << pointer;
    }
}

// What the player has to steer with comes and goes while the menu shows: the
// line under the steering choice and the footer follow it.
TEST_F(MainMenuTest, TheLinesUnderTheChoiceAndInTheFooterSayHowTheInputsAtHandSteer) {
    const std::string keysHint = "Click or tap, or arrows and Enter. Esc to quit.";
    const std::string tapHint = "Tap a button to choose it.";
    // The line depends on the steering and on all the inputs at hand. The footer ignores steering
    // and sensor: a keyboard wins over a pad, and with neither it speaks only of tapping.
    struct Case {
        ControlType control;
        bool keyboard, pad, sensor;
        const char* line;
        std::string footer;
    } cases[] = {
        {ControlType::TILT, true, false, false, "No tilt sensor: the arrow keys tilt", keysHint},
        {ControlType::TILT, true, true, false, "No tilt sensor: the arrow keys and the stick tilt", keysHint},
        {ControlType::TILT, false, true, false, "No tilt sensor: the stick tilts",
         "Tap, or the d-pad and A. B to quit."},
        {ControlType::TILT, false, false, false, "No tilt sensor: choose TOUCH to steer", tapHint},
        {ControlType::TILT, false, false, true, "Tilt the device to steer", tapHint},
        {ControlType::TILT, true, false, true, "Tilt the device, or the arrow keys", keysHint},
        {ControlType::TILT, true, true, true, "Tilt the device, the arrow keys or the stick", keysHint},
        {ControlType::TOUCH, true, false, false, "Hold a side of the screen, or the arrow keys", keysHint},
        {ControlType::TOUCH, true, true, true, "Hold a side, the arrow keys or the stick", keysHint},
        {ControlType::TOUCH, false, true, false, "Hold a side of the screen, or the stick",
         "Tap, or the d-pad and A. B to quit."},
        {ControlType::TOUCH, false, false, true, "Hold a side of the screen to steer", tapHint},
    };
    for (const Case& c : cases) {
        HeadlessGame g({.scene = -1});
        OpenMenuWith(g, 0, c.control, 1, 0);
        DesktopInput& d = g.engine().desktopInput();
        // Set after the menu has opened, so the texts must follow the change and not just be right
        // at the start.
        d.keyboardPresent(c.keyboard);
        d.padConnected(c.pad);
        // No reading at all stands for no sensor, which is why each case needs a new game.
        if (c.sensor) d.motion({0, 1, 0}); // held upright
        g.frames(2);
        EXPECT_TRUE(g.shown("TiltHint")) << c.line;
        EXPECT_EQ(g.label("TiltHint"), c.line);
        EXPECT_EQ(g.label("Hint"), c.footer) << c.line;
    }
    // A reading of nothing at all, or of NaNs, is no sensor; a key press is a keyboard.
    HeadlessGame g({.scene = -1});
    OpenMenuWith(g, 0, ControlType::TILT, 1, 0);
    DesktopInput& d = g.engine().desktopInput();
    d.keyboardPresent(false);
    d.motion({0, 0, 0});
    d.motion({std::numeric_limits<float>::quiet_NaN(), 1, 0});
    g.frames(2);
    EXPECT_EQ(g.label("TiltHint"), "No tilt sensor: choose TOUCH to steer");
    // No call says that a keyboard is present; the press alone must change both texts.
    g.pressKey(DesktopInput::Key::Down);
    g.frames(2);
    EXPECT_EQ(g.label("TiltHint"), "No tilt sensor: the arrow keys tilt");
    EXPECT_EQ(g.label("Hint"), keysHint);
    // A pad's own sensor goes with the pad.
    d.padConnected(true);
    // The second argument marks the reading as the pad's own, unlike the readings above.
    d.motion({0, 1, 0}, true);
    g.frames(2);
    EXPECT_EQ(g.label("TiltHint"), "Tilt the device, the arrow keys or the stick");
    // Takes the stick and the pad's sensor away together; the keyboard known from the key press
    // remains.
    d.padConnected(false);
    g.frames(2);
    EXPECT_EQ(g.label("TiltHint"), "No tilt sensor: the arrow keys tilt");
}

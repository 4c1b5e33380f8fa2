/*
 * Checks what sharing the game does on each platform. With a recording bridge in place, Share has
 * to make an exact series of Java calls; without one it copies the invitation to the clipboard and
 * shows a notice. The seams stand in for the system in both cases.
 */
#include <gtest/gtest.h>

#include "engine/core/Trace.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Engine.h"
#include "game/core/Constant.h"
#include "game/frontend/NativeShare.h"
#include "tests/support/RecordingBridge.h"
#include "tests/support/Seams.h"

namespace {

struct NativeShareTest : ::testing::Test {
    testsupport::Seams seams;
    // A fixed link makes the whole message predictable, whatever the settings say.
    void SetUp() override { seams.storeLink("https://kestrun.example.com/store?id=7"); }
};

TEST_F(NativeShareTest, MessageIsTheInvitationThenTheStoreLink) {
    EXPECT_EQ(NativeShare::Message(),
              "Let's play with me Kestrun: \n\nhttps://kestrun.example.com/store?id=7");
    EXPECT_EQ(NativeShare::subject, "Share Kestrun");
}

TEST_F(NativeShareTest, OnAndroidTheShareSheetIsOpenedWithTheIntentSequence) {
    auto bridge = std::make_shared<android::RecordingBridge>();
    // Setting a bridge is what makes Share take the Android path; the desktop test sets none.
    seams.bridge(bridge);
    NativeShare::Share();
    const std::string message = "\"Let's play with me Kestrun: \n\nhttps://kestrun.example.com/store?id=7\"";
    // Each #n is an object the bridge handed out, in order. Reading currentActivity gives #4,
    // though its line does not show it, so the chooser is #5. The order matters, as later calls
    // use earlier handles.
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{
                                 "class android.content.Intent -> #1",
                                 "new android.content.Intent() -> #2",
                                 "static #1.ACTION_SEND",
                                 "call #2 setAction(\"android.content.Intent.ACTION_SEND\")",
                                 "static #1.EXTRA_TEXT",
                                 "call #2 putExtra(\"android.content.Intent.EXTRA_TEXT\", " + message + ")",
                                 "call #2 setType(\"text/plain\")",
                                 "class org.kestrun.engine.PlayerActivity -> #3",
                                 "static #3.currentActivity",
                                 "callStatic #1 createChooser(#2, \"Share Kestrun\") -> #5",
                                 "call #4 startActivity(#5)",
                             }));
}

TEST_F(NativeShareTest, OnTheDesktopTheInvitationGoesToTheClipboardWithANotice) {
    std::vector<std::string> clipboard, notices, traces;
    seams.clipboard([&](const std::string& text, std::string*) {
        clipboard.push_back(text);
        return true;
    });
    seams.notices([&](const std::string& text, float) { notices.push_back(text); });
    seams.trace([&](const engine::Json& j) { traces.push_back(j["event"].get<std::string>()); });
    NativeShare::Share();
    EXPECT_EQ(clipboard, std::vector<std::string>{NativeShare::Message()});
    EXPECT_EQ(notices, std::vector<std::string>{"Invitation copied to the clipboard"});
    // One "share" event and nothing else: the copy adds no event of its own.
    EXPECT_EQ(traces, std::vector<std::string>{"share"});
}

} // namespace

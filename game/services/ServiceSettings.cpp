/*
 * Passes the loaded settings on to the store link, the version feed and the advertising setup. The
 * ad mode is settled in steps, each overriding the last: the built-in "house", the settings, then
 * the command line.
 */
#include "game/services/ServiceSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/core/Constant.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/ui/VersionManager.h"

namespace {
// A missing key and a value that is not a string both give an empty string, so a badly typed entry
// does not throw.
std::string Text(const engine::Json& section, const char* key) {
    auto it = section.find(key);
    return it != section.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

void ApplyServiceSettings(const engine::Settings& settings, const std::string& adsModeFromCommandLine) {
    // The current link is the fallback, so settings without one leave it as it is.
    Constant::game = settings.getString("storeLink", Constant::game);
    VersionManager::SetFeedUrl(settings.getString("urlServer"));

    engine::Json section = engine::Json::object();
    std::string mode = "house";
    if (auto it = settings.json().find("ads"); it != settings.json().end()) {
        if (it->is_object())
            section = *it;
        else if (it->is_string())
            mode = it->get<std::string>(); // "ads": "off" alone
    }
    if (std::string m = Text(section, "mode"); !m.empty()) mode = m;
    if (!adsModeFromCommandLine.empty()) mode = adsModeFromCommandLine;

    AdsManager::SetIdentifiers({Text(section, "androidAppId"), Text(section, "androidBannerId"),
                                Text(section, "androidInterstitialId"),
                                Text(section, "androidRewardBasedVideoId")},
                               {Text(section, "iOSAppId"), Text(section, "iOSBannerId"),
                                Text(section, "iOSInterstitialId"), Text(section, "iOSRewardBasedVideoId")});
    // ConfigureAds changes nothing for an unknown mode, so the fallback has to be set explicitly.
    if (!ConfigureAds(mode)) {
        engine::Log("ads: unknown mode \"" + mode + "\" (off, house or fail); using house");
        ConfigureAds("house");
    }
}

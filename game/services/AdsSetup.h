#pragma once
#include <string>

// Chooses the advertising network before the first scene loads:
//   "house" our own promotional ads (the desktop default),
//   "fail"  the same network with every load failing,
//   "off"   no network at all: no banner, no interstitial, no video.
// Returns false (and changes nothing) for any other mode.
bool ConfigureAds(const std::string& mode);
bool IsAdsMode(const std::string& mode);

// House interstitials close as soon as their close button shows, as a player
// tapping it at once would; for the autopilot and headless runs.
void SetAdsAutopilot(bool on);

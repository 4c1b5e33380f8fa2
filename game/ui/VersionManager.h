#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Bitmap.h"

namespace engine {
class HttpClient;
}

// The feed document's record, read by member name.
struct PlayerInfo {
    std::optional<std::string> v, g, i, n;
    // Throws std::invalid_argument("Invalid json string: " + the reader's message).
    static PlayerInfo CreateFromJSON(const std::string& jsonString);
};

// One promoted game's icon as downloaded: the image file's bytes (PNG or
// JPEG), empty when the download failed or the image was refused, and its
// pixels once decoded. spriteName is left for whoever makes them a sprite.
struct GameIcon {
    std::string bytes;
    std::string spriteName;
    std::shared_ptr<const engine::Bitmap> pixels;
    bool looksLikeImage() const; // a PNG or JPEG signature
};

// Splits at every comma: no trimming, empty entries kept ("" gives one).
std::vector<std::string> SplitFeedList(const std::string& text);

// Feed links come from the network: only http and https links may be opened.
bool IsOpenableGameLink(const std::string& link);

// Fetches the more-games feed once per process and downloads its icons.
// Links a tap could not open are left out with their icons, and so are games
// past the first kMaxGames. Icons are decoded within a budget (kMaxIconSide
// pixels a side, kMaxIconSeconds), off the frame loop in a window; one that
// exceeds it is dropped with a line in the log.
class VersionManager : public engine::Component {
  public:
    // What the game-over panel's row holds, and the largest icon it decodes.
    static constexpr size_t kMaxGames = 12;
    static constexpr int kMaxIconSide = 512;
    static constexpr double kMaxIconSeconds = 0.5;

    std::string urlServer; // empty: the "urlServer" setting
    std::vector<std::string> linkGameArray;
    std::vector<GameIcon> texture2DArray;

    static inline engine::Handle<VersionManager> Instance;

    // The "urlServer" setting.
    static void SetFeedUrl(const std::string& url);
    // Requests go through this client instead of the engine's (tests).
    static void UseHttpClient(engine::HttpClient* client);

    static void Describe(engine::Fields<VersionManager>& f);
    void Awake() override;
    void Start() override;

  private:
    engine::Routine CheckHTTP();
};

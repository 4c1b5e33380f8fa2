/*
 * Fetches the more-games feed once and keeps its links and icons for the game-over panel. The feed
 * is a JSON object whose members hold comma-separated lists; links that cannot be opened are
 * dropped, and the rest are stored next to equally many icon slots. Icons are then downloaded and
 * decoded one by one, so a reader may find links whose icons are still empty. The first instance
 * survives scene loads and does the fetching.
 */
#include "game/ui/VersionManager.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Engine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/OpenLink.h"

using namespace engine;

namespace {
std::string& FeedUrlSetting() {
    static std::string url;
    return url;
}
// Returns a reference to the pointer itself, so UseHttpClient can replace it. While it is null,
// requests go through the application's own client.
HttpClient*& HttpOverride() {
    static HttpClient* c = nullptr;
    return c;
}
HttpClient& Http() {
    return HttpOverride() ? *HttpOverride() : Application::Http();
}

// A member that is absent and one that is not a string look the same to the caller: no value.
std::optional<std::string> Member(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
} // namespace

// Bad syntax and valid JSON that is not an object both end as std::invalid_argument, the one
// exception type CheckHTTP catches.
PlayerInfo PlayerInfo::CreateFromJSON(const std::string& jsonString) {
    Json j;
    try {
        j = Json::parse(jsonString);
    } catch (const Json::exception& e) {
        throw std::invalid_argument(std::string("Invalid json string: ") + e.what());
    }
    if (!j.is_object()) throw std::invalid_argument("Invalid json string: the feed is not a JSON object");
    return PlayerInfo{Member(j, "v"), Member(j, "g"), Member(j, "i"), Member(j, "n")};
}

// Looks at the leading bytes alone, the PNG signature or the JPEG start, to turn away such things
// as an error page before decoding. Data that is too short fails both tests.
bool GameIcon::looksLikeImage() const {
    static const std::string png = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, png.size(), png) == 0) return true;
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// Empty entries are kept, because links and icons are paired by position: "a,,b" gives three
// entries, and an empty text gives one empty entry.
std::vector<std::string> SplitFeedList(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

bool IsOpenableGameLink(const std::string& link) {
    return IsSafeLink(link);
}

void VersionManager::SetFeedUrl(const std::string& url) {
    FeedUrlSetting() = url;
}
void VersionManager::UseHttpClient(HttpClient* client) {
    HttpOverride() = client;
}

void VersionManager::Describe(Fields<VersionManager>& f) {
    f("urlServer", &VersionManager::urlServer);
}

void VersionManager::Awake() {
    // The first instance stays; a later copy removes its own object.
    if (!Instance)
        Instance = HandleTo(this);
    else if (Instance.get() != this)
        engine::Destroy(gameObject());
    world().KeepAcrossLoads(&gameObject());
}

void VersionManager::Start() {
    if (Instance.get() != this) return; // a copy on its way out stores nothing
    StartCoroutine(CheckHTTP());
}

Routine VersionManager::CheckHTTP() {
    // An address set on the component wins over the one from the settings.
    const std::string url = urlServer.empty() ? FeedUrlSetting() : urlServer;
    if (url.empty()) co_return; // no feed configured: nothing to ask, nothing to say
    std::shared_ptr<HttpRequest> req = Http().get(url);
    // Built apart from the co_await: g++ 12 mishandles captures of a braced
    // temporary that is awaited.
    WaitUntil feedDone{[req] { return req->done(); }};
    co_await std::move(feedDone);
    if (!req->error().empty()) {
        Log("more games feed: " + req->error());
        co_return;
    }
    // The wait can end without an answer, and then there is no body to read.
    if (!req->done()) co_return;
    PlayerInfo info;
    try {
        info = PlayerInfo::CreateFromJSON(req->body());
    } catch (const std::invalid_argument& e) {
        Log(std::string("more games feed: ") + e.what());
        co_return;
    }
    // Both lists must be present; a feed with links but no icon list shows no games.
    if (!info.g || !info.i) co_return;
    const std::vector<std::string> links = SplitFeedList(*info.g);
    const std::vector<std::string> urlIconArray = SplitFeedList(*info.i);

    // Only games a tap can open, and no more than the row shows; their icons
    // keep their places beside them.
    std::vector<std::pair<size_t, std::string>> icons; // slot, address
    size_t refused = 0, beyond = 0;
    std::string firstRefused;
    for (size_t k = 0; k < links.size(); ++k) {
        if (!IsOpenableGameLink(links[k])) {
            if (refused++ == 0) firstRefused = links[k];
        } else if (linkGameArray.size() == kMaxGames) {
            ++beyond;
        } else {
            // The slot is the link's place among those kept, while the address comes from its
            // place in the feed. If the second of three links is refused, the third goes to slot 1
            // with the third icon.
            if (k < urlIconArray.size()) icons.emplace_back(linkGameArray.size(), urlIconArray[k]);
            linkGameArray.push_back(links[k]);
        }
    }
    if (refused > 0)
        Log("more games feed: left out " + std::to_string(refused) + " link" + (refused == 1 ? "" : "s") +
            " that a tap could not open (not http or https), the first: " + PrintableUrl(firstRefused));
    if (beyond > 0)
        Log("more games feed: shows the first " + std::to_string(kMaxGames) + " games and leaves out " +
            std::to_string(beyond) + " more");
    // Sized before the first icon is awaited, so each recorded slot exists and the links can be
    // shown with placeholders meanwhile.
    texture2DArray.assign(linkGameArray.size(), GameIcon{});

    // One icon at a time, each awaited before the next is asked for.
    for (auto& [slot, address] : icons) {
        std::shared_ptr<HttpRequest> icon = Http().get(address);
        WaitUntil iconDone{[icon] { return icon->done(); }};
        co_await std::move(iconDone);
        std::string bytes = icon->body();
        if (GameIcon{bytes, {}, {}}.looksLikeImage()) {
            // Decoding runs under limits on side length and time, and the coroutine waits for it
            // without holding up the frame.
            std::shared_ptr<ImageDecode> decode =
                Application::DecodeImage(bytes, ImageLimits{kMaxIconSide, kMaxIconSeconds});
            WaitUntil decoded{[decode] { return decode->done(); }};
            co_await std::move(decoded);
            DecodedImage d = decode->take();
            if (d.image) {
                texture2DArray[slot].pixels = std::make_shared<const Bitmap>(std::move(*d.image));
            } else {
                Log("more games feed: the icon " + PrintableUrl(address) + " is refused, " + d.error +
                    ": the game shows a placeholder");
                // A refused icon keeps neither bytes nor pixels.
                bytes.clear();
            }
        }
        // Bytes that are not an image are stored without pixels, which still leads to the
        // placeholder. Nothing is awaited between storing pixels and bytes, so the sprite name is
        // never hashed from missing bytes.
        texture2DArray[slot].bytes = std::move(bytes);
    }
}

#pragma once
#include <string>
#include <string_view>

namespace engine {

// Who runs on the engine: the name it leaves on the machine and the screen it is made for.
struct Product {
    // Lower case. Names its preference folder, its installed data folder (share/<name>), its
    // settings in the environment (<NAME>_...), its HTTP user agent and its replays' format.
    std::string name = "game";
    std::string title = "Game";                                                         // on the window
    enum class Orientation { Any, Portrait, Landscape } orientation = Orientation::Any; // on a phone
    float widestScreen = 0; // width / height; a wider window shows a centred column (0: any)

    // The environment variable <NAME>_<what>.
    std::string environmentName(std::string_view what) const;
    // Its value, or null when unset or empty.
    const char* environment(std::string_view what) const;
    std::string replayFormat() const { return name + "-replay"; }
};

} // namespace engine

/*
 * Builds environment variable names from the product's name and looks settings up under them.
 */
#include "engine/platform/Product.h"

#include <cctype>
#include <cstdlib>

namespace engine {

std::string Product::environmentName(std::string_view what) const {
    std::string out;
    // Only the name is converted: "my-game" with "LOG" gives "MY_GAME_LOG", while what is appended
    // as given.
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c))
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                   : '_';
    out += '_';
    out += what;
    return out;
}

const char* Product::environment(std::string_view what) const {
    const char* v = std::getenv(environmentName(what).c_str());
    return v && *v ? v : nullptr;
}

} // namespace engine

#pragma once
#include <filesystem>
#include <string>

#include "engine/core/Fields.h"

namespace engine {

// Settings: the game's defaults file, with any keys of a user file laid over
// it. A malformed user file is reported and the defaults are used.
class Settings {
  public:
    // Returns the problems found (empty when all went well), one line each.
    std::string load(const std::filesystem::path& defaults, const std::filesystem::path& user);
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    const Json& json() const { return merged_; }
    void set(const std::string& key, Json value) { merged_[key] = std::move(value); }

  private:
    Json merged_ = Json::object();
};

} // namespace engine

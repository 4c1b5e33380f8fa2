#include "engine/core/Settings.h"

#include "engine/core/Assets.h"

namespace engine {

std::string Settings::load(const std::filesystem::path& defaults, const std::filesystem::path& user) {
    std::string problems;
    auto read = [&](const std::filesystem::path& p, bool required) -> Json {
        std::error_code ec;
        if (!required && !std::filesystem::exists(p, ec)) return Json::object();
        try {
            Json j = AssetStore::ReadJsonFile(p);
            if (!j.is_object()) throw LoadError(p.string() + ": settings must be a JSON object");
            return j;
        } catch (const LoadError& e) {
            problems += std::string("settings: ") + e.what() + "; using the defaults\n";
            return Json::object();
        }
    };
    merged_ = read(defaults, true);
    Json over = read(user, false);
    for (auto it = over.begin(); it != over.end(); ++it)
        merged_[it.key()] = it.value();
    return problems;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = merged_.find(key);
    if (it == merged_.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

} // namespace engine

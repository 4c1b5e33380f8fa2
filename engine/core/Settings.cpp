#include "engine/core/Settings.h"

#include <fstream>
#include <string>

#include "engine/core/Assets.h"

namespace engine {

namespace {

// A settings file is a few keys: anything far larger or deeper is not one,
// and a deep tree would exhaust the stack of whatever walks it.
constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;
constexpr int kMaxSettingsDepth = 64;

Json ReadSettingsFile(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) throw LoadError(p.string() + ": cannot open the file");
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (size > kMaxSettingsBytes)
        throw LoadError(p.string() + ": larger than 1 MiB, too large for a settings file");
    std::ifstream in(p, std::ios::binary);
    if (!in) throw LoadError(p.string() + ": cannot open the file");
    // As large as the file said, and one more to see it has grown since (a
    // buffer of the whole limit cost more to clear than the file to read).
    std::string text(static_cast<size_t>(size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > size) {
        std::string rest(kMaxSettingsBytes + 1 - text.size(), '\0');
        in.read(rest.data(), static_cast<std::streamsize>(rest.size()));
        text.append(rest, 0, static_cast<size_t>(in.gcount()));
    }
    if (text.size() > kMaxSettingsBytes)
        throw LoadError(p.string() + ": larger than 1 MiB, too large for a settings file");
    struct TooDeep {};
    try {
        return Json::parse(
            text,
            [](int depth, Json::parse_event_t event, Json&) {
                if ((event == Json::parse_event_t::object_start ||
                     event == Json::parse_event_t::array_start) &&
                    depth >= kMaxSettingsDepth)
                    throw TooDeep{};
                return true;
            },
            true, true);
    } catch (const Json::parse_error& e) {
        throw LoadError(p.string() + ": " + e.what());
    } catch (const TooDeep&) {
        throw LoadError(p.string() + ": nested deeper than " + std::to_string(kMaxSettingsDepth) + " levels");
    }
}

} // namespace

std::string Settings::load(const std::filesystem::path& defaults, const std::filesystem::path& user) {
    std::string problems;
    auto read = [&](const std::filesystem::path& p, bool required) -> Json {
        std::error_code ec;
        if (!required && !std::filesystem::exists(p, ec)) return Json::object();
        try {
            Json j = ReadSettingsFile(p);
            if (!j.is_object()) throw LoadError(p.string() + ": settings must be a JSON object");
            return j;
        } catch (const LoadError& e) {
            problems += std::string("settings: ") + e.what() + "; using the defaults\n";
            return Json::object();
        }
    };
    merged_ = read(defaults, true);
    Json over = read(user, false);
    // A user key replaces the whole value, nested objects included: {"a": {"x": 1, "y": 2}}
    // overlaid with {"a": {"x": 5}} leaves no "y".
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

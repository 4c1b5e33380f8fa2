/*
 * Loads JSON files from the data directory and keeps the parsed results, so a template or scene is
 * read from disk at its first request and served from the maps after that. Failures are thrown as
 * LoadError with the path in front.
 */
#include "engine/core/Assets.h"

#include <fstream>
#include <string>

namespace engine {

Json AssetStore::ReadJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path.string() + ": cannot open the file");
    // Read whole, not a character at a time through the stream.
    std::string text;
    char chunk[16384];
    do {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and sets the fail state, yet gcount still tells how
        // much arrived, so append before testing the stream.
        text.append(chunk, static_cast<size_t>(in.gcount()));
    } while (in);
    try {
        // Comments are allowed: the scene data explains its choices.
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        throw LoadError(path.string() + ": " + e.what());
    }
}

const Template& AssetStore::templ(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return *it->second;
    // Keeps names below the templates folder; a slash inside is fine, so "ui/button" reads
    // templates/ui/button.json.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') == 0)
        throw LoadError("bad template name '" + name + "'");
    auto path = dataDir_ / "templates" / (name + ".json");
    Json desc = ReadJsonFile(path);
    auto t = std::make_unique<Template>(name, path.string(), std::move(desc));
    return *(templates_[name] = std::move(t));
}

const Template& AssetStore::addTemplate(const std::string& name, Json desc) {
    auto t = std::make_unique<Template>(name, "<template " + name + ">", std::move(desc));
    // Replacing a name destroys the old Template, and references to it end there.
    return *(templates_[name] = std::move(t));
}

std::string AssetStore::scenePath(int index) const {
    return (dataDir_ / "scenes" / ("scene" + std::to_string(index) + ".json")).string();
}

const Json& AssetStore::scene(int index) {
    auto it = scenes_.find(index);
    if (it != scenes_.end()) return it->second;
    // The right side runs first, so a file that fails to load leaves no empty entry behind.
    return scenes_[index] = ReadJsonFile(scenePath(index));
}

} // namespace engine

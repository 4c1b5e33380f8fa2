#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Fields.h"

namespace engine {

class World;

// An object tree described in data, copied by Instantiate.
class Template {
  public:
    Template(std::string name, std::string file, Json desc)
        : name_(std::move(name)), file_(std::move(file)), desc_(std::move(desc)) {}
    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    const Json& description() const { return desc_; }

  private:
    std::string name_;
    std::string file_;
    Json desc_;
};

// Data files: templates by name, scenes by index, parsed once.
class AssetStore {
  public:
    void setDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    const Template& templ(const std::string& name);
    // Templates defined in code (tests), or replacing a data file's.
    const Template& addTemplate(const std::string& name, Json desc);
    const Json& scene(int index);
    std::string scenePath(int index) const;

    static Json ReadJsonFile(const std::filesystem::path& path);

  private:
    std::filesystem::path dataDir_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    std::map<int, Json> scenes_;
};

} // namespace engine

// A fault after the first frame ends the run with its message, the progress
// saved as at a quit, and exit code 1 (not an abort).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "E2eSupport.h"
#include "game/core/ProgressFile.h"

namespace {

namespace fs = std::filesystem;

// The game's data with one file changed: `key` is taken out of the first
// component of `type` in it.
void BrokenData(const fs::path& to, const std::string& file, const std::string& type,
                const std::string& key) {
    const fs::path from = KESTRUN_TEST_DATA_DIR;
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "scenes" || name == "templates")
            fs::copy(entry.path(), to / name, fs::copy_options::recursive);
        else
            fs::create_symlink(entry.path(), to / name);
    }
    const fs::path path = to / file;
    std::ifstream in(path);
    nlohmann::json data = nlohmann::json::parse(in, nullptr, true, true);
    std::function<bool(nlohmann::json&)> cut = [&](nlohmann::json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == type && j.contains(key)) {
                j.erase(key);
                return true;
            }
        }
        if (j.is_structured())
            for (auto& child : j)
                if (cut(child)) return true;
        return false;
    };
    ASSERT_TRUE(cut(data)) << file << " has no " << type << "." << key;
    std::ofstream(path) << data.dump();
}

TEST(ErrorBoundary, AFaultAfterTheFirstFrameSavesAndExitsWithOne) {
    struct Case {
        const char* file;
        const char* type;
        const char* field;
        bool scored; // the run had points to save when it failed
    } cases[] = {
        // The race scene, reached from the menu.
        {"scenes/scene1.json", "GameManager", "audioManager", false},
        // The finish line, made when the course is nearly driven.
        {"templates/finish_line.json", "FinishBox", "xPositionArray", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        e2e::TempDir dir;
        BrokenData(dir / "game", c.file, c.type, c.field);
        setenv("KESTRUN_DATA", (dir / "game").c_str(), 1);
        e2e::GameRun run = e2e::RunGame("--headless --autopilot --seed 1 --seconds 400", dir / "save");
        unsetenv("KESTRUN_DATA");

        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(
            run.output.find(std::string("component '") + c.type + "': field '" + c.field + "': required"),
            std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("terminate"), std::string::npos) << run.output;
        game::ReadResult saved = game::ReadProgressFile((dir / "save" / "data.dat").string());
        ASSERT_TRUE(saved.ok()) << saved.error();
        if (c.scored) {
            EXPECT_GT(saved.value().highScore, 0) << "the points of the run were saved";
        }
    }
}

} // namespace

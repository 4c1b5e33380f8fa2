#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Any product's name marks its folders and its setting in the environment.
const Product kProduct{.name = "pocket-racer"};

class DataFolderTest : public ::testing::Test {
  protected:
    testsupport::TempFolder tmp;
    fs::path root = tmp.path;
};

TEST_F(DataFolderTest, OverrideIsCreatedAndUsed) {
    const fs::path dir = root / "a" / "b";
    std::string why;
    EXPECT_EQ(ResolveDataFolder(kProduct, dir.string(), &why), dir) << why;
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(DataFolderTest, OverrideThatIsAFileFails) {
    const fs::path file = root / "file";
    { std::ofstream(file) << "x"; }
    std::string why;
    EXPECT_TRUE(ResolveDataFolder(kProduct, file.string(), &why).empty());
    EXPECT_NE(why.find(file.string()), std::string::npos) << why;
}

TEST_F(DataFolderTest, DefaultIsThePreferencePathUnderTheUsersDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    std::string why;
    const fs::path dir = ResolveDataFolder(kProduct, "", &why);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(fs::weakly_canonical(dir), fs::weakly_canonical(root / "pocket-racer" / "pocket-racer")) << why;
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(DataFolderTest, GameDataIsTheFirstCandidateHoldingScenes) {
    const GameDataSearch search{(root / "env").string(), (root / "src").string(), (root / "inst").string(),
                                (root / "prefix" / "bin").string(), kProduct.name};
    const fs::path exeShare = root / "prefix" / "share" / "pocket-racer";
    EXPECT_EQ(GameDataCandidates(search),
              (std::vector<fs::path>{root / "env", exeShare, root / "src", root / "inst"}));

    struct Case {
        std::vector<fs::path> withScenes;
        fs::path expected;
    };
    const Case cases[] = {
        {{root / "env", root / "src", root / "inst", exeShare}, root / "env"},
        {{root / "src", root / "inst", exeShare}, exeShare},
        {{root / "src", root / "inst"}, root / "src"},
        {{root / "inst"}, root / "inst"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        for (const fs::path& d : c.withScenes)
            fs::create_directories(d / "scenes");
        fs::create_directories(root / "env"); // a folder without scenes/ does not count
        EXPECT_EQ(FindGameData(search), c.expected);
    }
}

TEST_F(DataFolderTest, MissingGameDataNamesEveryPlaceTried) {
    GameDataSearch search;
    search.sourceDir = (root / "src").string();
    search.exeDir = (root / "bin").string();
    search.name = kProduct.name;
    std::string why;
    EXPECT_TRUE(FindGameData(search, &why).empty());
    EXPECT_NE(why.find((root / "src").string()), std::string::npos) << why;
    EXPECT_NE(why.find((root / "share" / "pocket-racer").string()), std::string::npos) << why;
}

TEST_F(DataFolderTest, ProcessSearchReadsTheProductsDataSetting) {
    fs::create_directories(root / "mod" / "scenes");
    setenv("POCKET_RACER_DATA", (root / "mod").c_str(), 1);
    const fs::path found = FindGameData(kProduct, "pocket-racer", (root / "none").string(), "");
    unsetenv("POCKET_RACER_DATA");
    EXPECT_EQ(found, root / "mod");
}

} // namespace
} // namespace engine

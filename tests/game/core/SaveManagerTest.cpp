#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "game/core/ProgressFile.h"
#include "game/core/SaveManager.h"

namespace fs = std::filesystem;

namespace {

struct SaveManagerTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        SaveManager::ResetForTests();
        dir = fs::temp_directory_path() / ("kestrun-save-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        SaveManager::dataFolder = dir;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file() const { return dir / "data.dat"; }
    void writeBytes(const std::vector<uint8_t>& b) {
        std::ofstream(file(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::string readAll() {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SaveManagerTest, FirstLaunchWritesTheInitialValuesAndReadsThemBack) {
    ASSERT_FALSE(fs::exists(file()));
    EXPECT_TRUE(SaveManager::LoadFile().ok());
    ASSERT_TRUE(fs::exists(file()));
    auto r = game::ReadProgressFile(file().string());
    ASSERT_TRUE(r.ok());
    game::PlayerData want;
    want.versionCode = 0; // the static's value, not a new record's default
    EXPECT_EQ(r.value(), want);
    EXPECT_EQ(SaveManager::audioEnabled, 1);
    EXPECT_EQ(SaveManager::controlType, ControlType::TOUCH);
}

TEST_F(SaveManagerTest, AnyNonZeroSteeringLoadsAsTiltAndSavesAsOne) {
    game::PlayerData d;
    d.controlType = 5;
    d.gift = std::nullopt;
    d.highScore = 4250;
    ASSERT_TRUE(game::WriteProgressFile(file().string(), d).ok());
    ASSERT_TRUE(SaveManager::LoadFile().ok());
    EXPECT_EQ(SaveManager::controlType, ControlType::TILT);
    EXPECT_FALSE(SaveManager::gift.has_value());
    EXPECT_EQ(SaveManager::highScore, 4250);
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    auto r = game::ReadProgressFile(file().string());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().controlType, 1);
    EXPECT_FALSE(r.value().gift.has_value());
}

TEST_F(SaveManagerTest, SaveAndLoadLeaveTheRunAlone) {
    SaveManager::level = 1;
    SaveManager::highScore = 99;
    SaveManager::playCounts = 7;
    SaveManager::gift = "héllo";
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    SaveManager::score = 1234;
    SaveManager::courseIndex = 2;
    SaveManager::enemySpeed = 12;
    SaveManager::relivePlayer = true;
    SaveManager::firstPlay = false;
    SaveManager::level = 0;
    SaveManager::highScore = 0;
    SaveManager::playCounts = 0;
    SaveManager::gift = "";
    ASSERT_TRUE(SaveManager::LoadFile().ok());
    EXPECT_EQ(SaveManager::level, 1);
    EXPECT_EQ(SaveManager::highScore, 99);
    EXPECT_EQ(SaveManager::playCounts, 7);
    EXPECT_EQ(SaveManager::gift, std::optional<std::string>("héllo"));
    EXPECT_EQ(SaveManager::score, 1234);
    EXPECT_EQ(SaveManager::courseIndex, 2);
    EXPECT_EQ(SaveManager::enemySpeed, 12);
    EXPECT_TRUE(SaveManager::relivePlayer);
    EXPECT_FALSE(SaveManager::firstPlay);
}

TEST_F(SaveManagerTest, AnUnreadableFileChangesNoStaticAndStaysUntouched) {
    game::PlayerData good;
    good.highScore = 777;
    auto bytes = game::EncodePlayerData(good);
    std::vector<std::vector<uint8_t>> bad = {{},
                                             std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40),
                                             std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)};
    auto garbled = bytes;
    garbled[30] ^= 0x55;
    bad.push_back(garbled);
    for (auto& b : bad) {
        writeBytes(b);
        SaveManager::highScore = 5;
        SaveManager::level = 1;
        SaveManager::Status s = SaveManager::LoadFile();
        EXPECT_FALSE(s.ok()) << b.size();
        EXPECT_NE(s.error.find("data.dat"), std::string::npos) << s.error;
        EXPECT_EQ(SaveManager::highScore, 5);
        EXPECT_EQ(SaveManager::level, 1);
        EXPECT_EQ(readAll(), std::string(b.begin(), b.end()));
    }
}

TEST_F(SaveManagerTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    SaveManager::highScore = 10;
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    std::string before = readAll();
    SaveManager::highScore = 20;
    SaveManager::dataFolder = dir / "missing-folder";
    EXPECT_FALSE(SaveManager::SaveFile().ok());
    SaveManager::dataFolder = dir;
    EXPECT_EQ(readAll(), before);
}

} // namespace

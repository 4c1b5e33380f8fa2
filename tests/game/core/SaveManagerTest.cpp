/*
 * Drives the static SaveManager against a real temporary folder and checks its fields, the files
 * on disk and the captured log lines. Its state is static, so each test starts from a reset with
 * dataFolder pointing into the fixture's own folder. A test plants a data.dat, loads it, then
 * saves and reads the result back with game::ReadProgressFile, so the disk is judged apart from
 * the fields. The later tests make saving impossible, through a file that cannot be moved or a
 * lock that cannot be had, and check that the old file survives.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "game/core/ProgressFile.h"
#include "game/core/SaveManager.h"
#include "tests/support/EngineSeams.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Member order matters: dir is copied from tmp.path, so tmp comes first, and seams comes after
// logs so that it is destroyed before the vector its callback writes to.
struct SaveManagerTest : ::testing::Test {
    testsupport::TempFolder tmp;
    fs::path dir = tmp.path;
    std::vector<std::string> logs;
    testsupport::EngineSeams seams;
    void SetUp() override {
        seams.log([this](std::string_view l) { logs.emplace_back(l); });
        SaveManager::ResetForTests();
        SaveManager::dataFolder = dir;
    }
    // The statics outlive the fixture; without this, values set here would reach whichever test
    // runs next in the process.
    void TearDown() override { SaveManager::ResetForTests(); }
    fs::path file() const { return dir / "data.dat"; }
    void writeBytes(const std::vector<uint8_t>& b) {
        std::ofstream(file(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::string readAll() { return readAll(file()); }
    // A file that cannot be opened reads as an empty string, so a match with non-empty text also
    // proves that the file is there.
    std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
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

// Steering goes 5 on disk, TILT in memory, 1 on disk again, so a load and save normalise the
// number. The missing gift has to stay missing, which is not the same as an empty one.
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
    // Five letters but six bytes in UTF-8, so a length counted in letters would cut the text
    // short.
    SaveManager::gift = "héllo";
    SaveManager::versionCode = 42;
    SaveManager::audioEnabled = 0;
    SaveManager::controlType = ControlType::TILT;
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    // These five belong to the run and are set after the save, so a load that touched them would
    // show.
    SaveManager::score = 1234;
    SaveManager::courseIndex = 2;
    SaveManager::enemySpeed = 12;
    SaveManager::relivePlayer = true;
    SaveManager::firstPlay = false;
    SaveManager::level = 0;
    SaveManager::highScore = 0;
    SaveManager::playCounts = 0;
    SaveManager::gift = "";
    SaveManager::versionCode = 0;
    SaveManager::audioEnabled = 1;
    SaveManager::controlType = ControlType::TOUCH;
    ASSERT_TRUE(SaveManager::LoadFile().ok());
    EXPECT_EQ(SaveManager::level, 1);
    EXPECT_EQ(SaveManager::highScore, 99);
    EXPECT_EQ(SaveManager::playCounts, 7);
    EXPECT_EQ(SaveManager::gift, std::optional<std::string>("héllo"));
    EXPECT_EQ(SaveManager::versionCode, 42);
    EXPECT_EQ(SaveManager::audioEnabled, 0);
    EXPECT_EQ(SaveManager::controlType, ControlType::TILT);
    EXPECT_EQ(SaveManager::score, 1234);
    EXPECT_EQ(SaveManager::courseIndex, 2);
    EXPECT_EQ(SaveManager::enemySpeed, 12);
    EXPECT_TRUE(SaveManager::relivePlayer);
    EXPECT_FALSE(SaveManager::firstPlay);
}

TEST_F(SaveManagerTest, AnUnreadableFileChangesNoStaticAndIsMovedAsideBeforeTheNextSave) {
    game::PlayerData good;
    good.highScore = 777777;
    auto bytes = game::EncodePlayerData(good);
    auto garbled = bytes;
    // Changes one byte and keeps the length, so only a check of the contents can reject this case.
    garbled[30] ^= 0x55;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fifo = false;
        bool unreadable = false; // no read permission (root reads anyway)
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)},
        {"one byte missing", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"garbled", garbled},
        {"a FIFO", {}, true},
    };
    // The bytes here are a good record, rejected only because it cannot be opened. Root would open
    // it and load 777777, so the case is left out there.
    if (geteuid() != 0) cases.push_back({"no permission", bytes, false, true});
    const fs::path bad = dir / "data.dat.bad";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fifo) {
            // Opening a FIFO to read normally blocks until someone opens it to write, so a load
            // that opened it like a plain file would hang here.
            ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
        } else {
            writeBytes(c.bytes);
        }
        // Moving a file needs rights on its folder, not on the file, so the move aside still
        // works.
        if (c.unreadable) fs::permissions(file(), fs::perms::none);
        SaveManager::highScore = 5;
        SaveManager::level = 1;
        alarm(20); // a load that hangs fails the test instead of the suite
        SaveManager::LoadFileOrLog();
        alarm(0);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(file().string()), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find("moved it aside to " + bad.string()), std::string::npos) << logs[0];
        if (c.fifo) {
            EXPECT_NE(logs[0].find("not a regular file"), std::string::npos) << logs[0];
        }
        EXPECT_EQ(SaveManager::highScore, 5);
        EXPECT_EQ(SaveManager::level, 1);
        EXPECT_FALSE(fs::exists(file()));
        if (c.fifo) {
            EXPECT_TRUE(fs::is_fifo(bad));
        } else {
            if (c.unreadable) fs::permissions(bad, fs::perms::owner_read);
            EXPECT_EQ(readAll(bad), std::string(c.bytes.begin(), c.bytes.end()));
        }
        // The next save writes a new file and leaves the bad one be.
        ASSERT_TRUE(SaveManager::SaveFile().ok());
        ASSERT_TRUE(game::ReadProgressFile(file().string()).ok());
        EXPECT_TRUE(fs::exists(bad));
        // Both files go, or the next case would find the first slot taken and its file would land
        // in data.dat.bad.2.
        fs::remove(file());
        fs::remove(bad);
        logs.clear();
    }
}

// Each unreadable file is kept beside the others: the earliest copies are
// never lost, and past five the newest slot takes the latest.
TEST_F(SaveManagerTest, UnreadableFilesAreKeptWithoutLosingAnEarlierOne) {
    // Where each load's file ends up, by its number k. The names go from the bare one straight to
    // 2, and k = 4, 5 and 6 all land in slot 5, each replacing the one before.
    const char* slots[] = {"data.dat.bad",   "data.dat.bad.2", "data.dat.bad.3", "data.dat.bad.4",
                           "data.dat.bad.5", "data.dat.bad.5", "data.dat.bad.5"};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const std::string bytes = "unreadable #" + std::to_string(k);
        { std::ofstream(file()) << bytes; }
        logs.clear();
        SaveManager::LoadFileOrLog();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("; moved it aside to " + (dir / slots[k]).string()), std::string::npos)
            << logs[0];
        EXPECT_EQ(readAll(dir / slots[k]), bytes);
        ASSERT_TRUE(SaveManager::SaveFile().ok()) << "saves go on";
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(readAll(dir / slots[k]), "unreadable #" + std::to_string(k));
    EXPECT_FALSE(fs::exists(dir / "data.dat.bad.6"));
    EXPECT_FALSE(fs::exists(dir / "data.dat.bad.1"));
}

TEST_F(SaveManagerTest, AFileThatCannotEvenBeMovedAsideIsNeverSavedOver) {
    // Every slot taken, and a folder in the way of the move into the last one:
    // that stands for a permission error, even as root.
    for (const char* taken : {"data.dat.bad", "data.dat.bad.2", "data.dat.bad.3", "data.dat.bad.4"})
        std::ofstream(dir / taken) << "kept before";
    // A plain file cannot be renamed onto a folder, and the folder inside keeps this one from
    // being removed as an empty one.
    fs::create_directories(dir / "data.dat.bad.5" / "full");
    const std::vector<uint8_t> kept = {0, 1, 2, 3};
    writeBytes(kept);
    SaveManager::LoadFileOrLog();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("cannot move it aside"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("progress will not be saved"), std::string::npos) << logs[0];
    SaveManager::highScore = 9999;
    // SaveFile reports the refusal through its result. The three calls up to the count below add
    // one log line between them, not one each.
    EXPECT_FALSE(SaveManager::SaveFile().ok());
    SaveManager::SaveFileOrLog();
    SaveManager::LoadFileOrLog(); // the menu again: no new attempt to move it
    EXPECT_EQ(logs.size(), 2u);
    EXPECT_EQ(readAll(), std::string(kept.begin(), kept.end()));
}

TEST_F(SaveManagerTest, ASecondGameOnTheFolderPlaysOnButNeverSaves) {
    game::PlayerData saved;
    saved.highScore = 777;
    ASSERT_TRUE(game::WriteProgressFile(file().string(), saved).ok());
    { std::ofstream(dir / "data.dat.tmp.1.dead") << "left by a kill"; }
    // The first game holds the folder's lock, as another process would.
    const int first = ::open((dir / "kestrun.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(first, 0);
    // An flock lock belongs to the open file description, not to the process, so SaveManager's own
    // open of the same file is refused here just as it would be in a second process. LOCK_NB makes
    // a failure return at once instead of waiting.
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);

    SaveManager::LoadFileOrLog();
    EXPECT_EQ(SaveManager::highScore, 777) << "it plays with the saved progress";
    SaveManager::highScore = 1000;
    SaveManager::SaveFileOrLog();
    EXPECT_FALSE(SaveManager::SaveFile().ok());
    ::close(first); // even once the first game is gone
    // The lock is free by now, yet the earlier refusal stands until a reset.
    SaveManager::SaveFileOrLog();
    EXPECT_EQ(logs, std::vector<std::string>{"another Kestrun is using " + dir.string() +
                                             ": progress will not be saved"});
    auto r = game::ReadProgressFile(file().string());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().highScore, 777);
    EXPECT_TRUE(fs::exists(dir / "data.dat.tmp.1.dead")) << "not its folder to tidy";

    // The only game on the folder tidies what killed saves left, and saves.
    SaveManager::ResetForTests();
    // The reset stands for a new process. No load follows, so the save itself has to take the lock
    // and remove the leftover file.
    SaveManager::dataFolder = dir;
    SaveManager::highScore = 1000;
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    EXPECT_FALSE(fs::exists(dir / "data.dat.tmp.1.dead"));
    EXPECT_EQ(game::ReadProgressFile(file().string()).value().highScore, 1000);
}

// Anything but a plain file at the lock's name would be a lock no other game
// sees: two games would both save. It means no saving, said once.
TEST_F(SaveManagerTest, ALockThatIsNotAPlainFileMeansNoSaving) {
    const fs::path lock = dir / "kestrun.lock";
    struct Case {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(lock); }},
        {"a link to a file",
         [&] {
             std::ofstream(dir / "elsewhere") << "";
             fs::create_symlink(dir / "elsewhere", lock);
         }},
        {"a dangling link", [&] { fs::create_symlink(dir / "nowhere", lock); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal lasts until a reset, so without this the later cases would pass on the first
        // one's refusal.
        SaveManager::ResetForTests();
        SaveManager::dataFolder = dir;
        logs.clear();
        game::PlayerData saved;
        saved.highScore = 1243540;
        ASSERT_TRUE(game::WriteProgressFile(file().string(), saved).ok());
        c.plant();

        SaveManager::LoadFileOrLog();
        EXPECT_EQ(SaveManager::highScore, 1243540) << "it plays with the saved progress";
        SaveManager::highScore = 89850;
        EXPECT_FALSE(SaveManager::SaveFile().ok());
        SaveManager::SaveFileOrLog();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("cannot lock " + dir.string() + " (", 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find("): progress will not be saved"), std::string::npos) << logs[0];
        EXPECT_EQ(game::ReadProgressFile(file().string()).value().highScore, 1243540);
        // An open with O_CREAT follows a dangling link and creates its target.
        EXPECT_FALSE(fs::exists(dir / "nowhere")) << "nothing made through the link";
        // Removes a link, not what it points to, so elsewhere needs its own line; removing a file
        // that is not there is no error.
        fs::remove_all(lock);
        fs::remove(dir / "elsewhere");
    }
}

TEST_F(SaveManagerTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    SaveManager::highScore = 10;
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    std::string before = readAll();
    SaveManager::highScore = 20;
    // The save fails for want of its folder. readAll uses the fixture's dir, so it still looks at
    // the old file.
    SaveManager::dataFolder = dir / "missing-folder";
    EXPECT_FALSE(SaveManager::SaveFile().ok());
    SaveManager::dataFolder = dir;
    EXPECT_EQ(readAll(), before);
}

} // namespace

// The progress file under faults: the game killed at any moment of a save,
// and a disk with no room left. data.dat must always load, with the values of
// one whole save, and a failed save must lose nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"
#include "game/core/ProgressFile.h"
#include "game/core/SaveManager.h"

namespace e2e {
namespace {

// Every saved field follows from one number, so a file mixing two saves, or
// torn in the middle of one, shows.
void SetSaved(int n) {
    SaveManager::highScore = n;
    SaveManager::playCounts = n * 3;
    SaveManager::level = n % 2;
    SaveManager::gift = "gift " + std::to_string(n);
}
// The number a loaded file was saved with, or -1 when its fields disagree.
int SavedNumber(const game::PlayerData& d) {
    int n = d.highScore;
    bool whole = d.playCounts == n * 3 && d.level == n % 2 && d.gift == "gift " + std::to_string(n);
    return whole ? n : -1;
}

struct SaveFaultTest : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        SaveManager::ResetForTests();
        SaveManager::dataFolder = dir.path;
    }
    void TearDown() override { SaveManager::ResetForTests(); }
};

TEST_F(SaveFaultTest, KilledAtAnyMomentOfASaveTheFileHoldsTheOldOrTheNewValues) {
    SetSaved(7);
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    std::mt19937 rng(20240607);
    int last = 7, rounds = 300, changed = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int first = round * 100000;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            // Says it is about to save, then saves as fast as it can, each
            // time with new values, until killed; says so once the first save is in.
            close(ready[0]);
            signal(SIGPIPE, SIG_IGN); // most rounds do not wait to hear of the first save
            if (write(ready[1], "s", 1) != 1) _exit(4);
            for (int n = first;; ++n) {
                SetSaved(n);
                if (!SaveManager::SaveFile().ok()) _exit(3);
                if (n == first) {
                    [[maybe_unused]] ssize_t told = write(ready[1], "f", 1);
                }
            }
        }
        // Timed from the child's start of saving, however slow a process starts
        // here: mostly within the first saves (the first one, or none, may
        // finish), sometimes after many. Every third round waits for the first
        // save to be in, so kills after saves happen however loaded the machine.
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        if (round % 3 == 0) {
            ASSERT_EQ(read(ready[0], &go, 1), 1);
        }
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (round % 10 == 0 ? 20000 : 1500)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself: a save failed";

        game::ReadResult r = game::ReadProgressFile(SaveManager::Path());
        ASSERT_TRUE(r.ok()) << "round " << round << ": " << r.error();
        int n = SavedNumber(r.value());
        ASSERT_NE(n, -1) << "round " << round << ": a torn file, high score " << r.value().highScore;
        // The last file of the round before, or one this round wrote.
        ASSERT_TRUE(n == last || n >= first) << "round " << round << ": " << n << " after " << last;
        changed += n != last;
        last = n;
    }
    EXPECT_GT(changed, rounds / 10); // the kills did land after saves, not only before the first
    // A temporary file left by a kill does not stand in the way of the next save.
    SetSaved(42);
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    SetSaved(0);
    ASSERT_TRUE(SaveManager::LoadFile().ok());
    EXPECT_EQ(SaveManager::highScore, 42);
}

TEST_F(SaveFaultTest, TwoGamesOnOneFolderNeverTearTheFileAndOnlyTheFirstSaves) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0) << std::strerror(errno);
    if (first == 0) {
        close(ready[0]);
        for (int n = 1000;; ++n) {
            SetSaved(n);
            if (!SaveManager::SaveFile().ok()) _exit(3);
            if (n == 1000 && write(ready[1], "s", 1) != 1) _exit(4);
        }
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);

    pid_t second = fork();
    ASSERT_GE(second, 0) << std::strerror(errno);
    if (second == 0) {
        for (int n = 9000000; n < 9000300; ++n) {
            SetSaved(n);
            SaveManager::Status s = SaveManager::SaveFile();
            if (s.ok()) _exit(3);
            if (s.error.find("another Kestrun is using") == std::string::npos) _exit(4);
        }
        _exit(0);
    }
    // Read while both play: always one whole save of the first game.
    int reads = 0, status = 0;
    pid_t done = 0;
    while (done == 0 || reads < 500) {
        game::ReadResult r = game::ReadProgressFile(SaveManager::Path());
        ASSERT_TRUE(r.ok()) << "read " << reads << ": " << r.error();
        const int n = SavedNumber(r.value());
        ASSERT_TRUE(n >= 1000 && n < 9000000) << "read " << reads << ": high score " << r.value().highScore;
        ++reads;
        if (done == 0) done = waitpid(second, &status, WNOHANG);
    }
    kill(first, SIGKILL);
    int firstStatus = 0;
    waitpid(first, &firstStatus, 0);
    EXPECT_TRUE(WIFSIGNALED(firstStatus)) << "a save of the first game failed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the second game saved, 4: it said something else";
}

// A tiny file system of its own (as root, where mounting works).
struct FullDisk : SaveFaultTest {
    fs::path mountPoint;
    bool mounted = false;
    void SetUp() override {
        SaveFaultTest::SetUp();
        mountPoint = dir / "small";
        fs::create_directories(mountPoint);
        if (mount("kestrun-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        mounted = true;
        SaveManager::dataFolder = mountPoint;
    }
    void TearDown() override {
        if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
        SaveFaultTest::TearDown();
    }
    // Writes until the disk refuses.
    void fill() {
        std::ofstream filler(mountPoint / "filler", std::ios::binary);
        std::vector<char> block(1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
};

TEST_F(FullDisk, ASaveThatFindsNoRoomKeepsTheOldFileAndTheGameKeepsItsValues) {
    SetSaved(5);
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    fill();
    SetSaved(6);
    SaveManager::Status s = SaveManager::SaveFile();
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error.find("No space"), std::string::npos) << s.error;
    for (const auto& e : fs::directory_iterator(mountPoint))
        EXPECT_NE(e.path().filename().string().rfind("data.dat.tmp", 0), 0u) << "left behind: " << e.path();
    game::ReadResult old = game::ReadProgressFile(SaveManager::Path());
    ASSERT_TRUE(old.ok()) << old.error();
    EXPECT_EQ(SavedNumber(old.value()), 5);
    EXPECT_EQ(SaveManager::highScore, 6); // what the player did is still there to save
    // Room again: the next save has it all.
    fs::remove(mountPoint / "filler");
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    game::ReadResult now = game::ReadProgressFile(SaveManager::Path());
    ASSERT_TRUE(now.ok());
    EXPECT_EQ(SavedNumber(now.value()), 6);
}

// Under a file-size limit of nothing at all, as `ulimit -f 0` sets.
TEST_F(SaveFaultTest, AFileSizeLimitFailsTheSaveAndTheGamePlaysOn) {
    SetSaved(5);
    ASSERT_TRUE(SaveManager::SaveFile().ok());
    SaveManager::ResetForTests(); // the lock is the game's to take
    GameRun run = RunGame("--headless --frames 3", dir.path, "prlimit --fsize=0:0");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("progress not saved: cannot save"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("File too large"), std::string::npos) << run.output;
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_NE(e.path().filename().string().rfind("data.dat.tmp", 0), 0u) << "left behind: " << e.path();
    game::ReadResult old = game::ReadProgressFile((dir.path / "data.dat").string());
    ASSERT_TRUE(old.ok()) << old.error();
    EXPECT_EQ(SavedNumber(old.value()), 5);
}

} // namespace
} // namespace e2e

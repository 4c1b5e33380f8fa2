/*
 * Checks where a product writes its own data and where it finds the game's data. ResolveDataFolder
 * is driven with an explicit override, then with the folder taken from XDG_DATA_HOME or HOME;
 * GameDataCandidates and FindGameData are driven with places made up under the fixture's temporary
 * root. A failing lookup answers an empty path and puts the reason in the string passed to it.
 * Some cases change environment variables, which belong to the whole process, so each of them puts
 * back or unsets what it changed before it ends.
 */
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Initialised from tmp, so it must stay declared after it.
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
    // The message has to name the path, so that a player can tell which setting is wrong.
    EXPECT_NE(why.find(file.string()), std::string::npos) << why;
}

TEST_F(DataFolderTest, DefaultIsThePreferencePathUnderTheUsersDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the text getenv returned. Afterwards old serves only to
    // tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    std::string why;
    const fs::path dir = ResolveDataFolder(kProduct, "", &why);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // Both sides are resolved because the temporary folder may be reached through a symlink. The
    // product's name stands for both folder levels.
    EXPECT_EQ(fs::weakly_canonical(dir), fs::weakly_canonical(root / "pocket-racer" / "pocket-racer")) << why;
    EXPECT_TRUE(fs::is_directory(dir));
}

// The XDG rules: an empty or relative XDG_DATA_HOME is as if unset. Taken as a
// path it put the progress at the file system's root, or nowhere.
TEST_F(DataFolderTest, AnEmptyOrRelativeDataHomeCountsAsUnset) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    // Moves the fallback into the temporary folder, so the case does not write to the real home.
    setenv("HOME", (root / "home").c_str(), 1);
    for (const char* value : {"", "relative/share", "."}) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + value);
        setenv("XDG_DATA_HOME", value, 1);
        std::string why;
        const fs::path dir = ResolveDataFolder(kProduct, "", &why);
        EXPECT_EQ(dir, root / "home" / ".local" / "share" / "pocket-racer" / "pocket-racer") << why;
        EXPECT_TRUE(fs::is_directory(dir));
    }
    // Looked up from the working directory: "relative/share" taken literally would have left a
    // folder named "relative" there.
    EXPECT_FALSE(fs::exists("relative")) << "nothing made where the game runs";
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

// A read-only parent: the message says what stopped it, not that it is missing.
// As root permissions do not bind, so a child that is nobody tries.
TEST_F(DataFolderTest, AFolderUnderAReadOnlyParentSaysPermissionDenied) {
    const fs::path parent = root / "locked";
    fs::create_directories(parent);
    // The child must be able to pass through root. Otherwise it would be denied here already, and
    // the case would prove nothing about the locked parent.
    fs::permissions(root, fs::perms::all);
    // Read and search for everyone but write for no one: the child can look inside the parent but
    // cannot make an entry in it.
    fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const fs::path dir = parent / "data";
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    // The user is changed in a child because a process that gave up root this way cannot take it
    // back.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(answer[0]);
        // The group goes first: once the user is no longer root, setgid would be refused. Exit
        // status 3 tells this failure from a short write, which is 4.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string why;
        // An unexpected success travels as text too, so the comparison at the end fails and shows
        // it.
        if (!ResolveDataFolder(kProduct, dir.string(), &why).empty()) why = "made it";
        const ssize_t n = write(answer[1], why.data(), why.size());
        // _exit skips destructors and exit handlers. The child holds a copy of the fixture and of
        // the test runner, and must not clean up or report for the parent.
        _exit(n == static_cast<ssize_t>(why.size()) ? 0 : 4);
    }
    // The parent's own write end must be closed before reading, or read would never see the end of
    // the pipe and the loop would hang.
    close(answer[1]);
    std::string why;
    char buf[512];
    for (ssize_t n; (n = read(answer[0], buf, sizeof buf)) > 0;)
        why.append(buf, static_cast<size_t>(n));
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Restored before the ASSERT below, which may leave the test early, so that the folder can be
    // cleaned up.
    fs::permissions(parent, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(why, "cannot create data folder " + dir.string() + ": Permission denied");
}

TEST_F(DataFolderTest, GameDataIsTheFirstCandidateHoldingScenes) {
    // The fields are filled by position, and that order is not the search order: the share folder
    // derived from the executable's (prefix/bin gives prefix/share/pocket-racer) comes second
    // among the candidates.
    const GameDataSearch search{(root / "env").string(), (root / "src").string(), (root / "inst").string(),
                                (root / "prefix" / "bin").string(), kProduct.name};
    const fs::path exeShare = root / "prefix" / "share" / "pocket-racer";
    EXPECT_EQ(GameDataCandidates(search),
              (std::vector<fs::path>{root / "env", exeShare, root / "src", root / "inst"}));

    struct Case {
        std::vector<fs::path> withScenes;
        fs::path expected;
    };
    // Each case takes away the winner of the one before, so the four together prove the whole
    // order.
    const Case cases[] = {
        {{root / "env", root / "src", root / "inst", exeShare}, root / "env"},
        {{root / "src", root / "inst", exeShare}, exeShare},
        {{root / "src", root / "inst"}, root / "src"},
        {{root / "inst"}, root / "inst"},
    };
    for (const Case& c : cases) {
        // Clears the scenes/ folders of the previous case, which would otherwise still win.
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
    // The executable's folder is root/bin, so the place tried for it is root/share/pocket-racer,
    // as checked below.
    search.exeDir = (root / "bin").string();
    search.name = kProduct.name;
    std::string why;
    EXPECT_TRUE(FindGameData(search, &why).empty());
    EXPECT_NE(why.find((root / "src").string()), std::string::npos) << why;
    EXPECT_NE(why.find((root / "share" / "pocket-racer").string()), std::string::npos) << why;
}

TEST_F(DataFolderTest, ProcessSearchReadsTheProductsDataSetting) {
    fs::create_directories(root / "mod" / "scenes");
    // The variable is the product's name in capitals, with the hyphen as an underscore, and _DATA
    // after it.
    setenv("POCKET_RACER_DATA", (root / "mod").c_str(), 1);
    const fs::path found = FindGameData(kProduct, "pocket-racer", (root / "none").string(), "");
    unsetenv("POCKET_RACER_DATA");
    EXPECT_EQ(found, root / "mod");
}

} // namespace
} // namespace engine

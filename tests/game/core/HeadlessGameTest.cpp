/*
 * Checks that a headless game removes its save folder, both on normal destruction and when its
 * constructor throws, by pointing TMPDIR at a folder that must end up empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "game/HeadlessGame.h"
#include "tests/support/TempFolder.h"

namespace {

// The temporary folder pointed at a test's own while it lives.
struct TempDirVariable {
    std::optional<std::string> before;
    explicit TempDirVariable(const std::filesystem::path& p) {
        if (const char* v = std::getenv("TMPDIR")) before = v;
        setenv("TMPDIR", p.c_str(), 1);
    }
    // If there was no value before, the variable is removed again rather than left empty.
    ~TempDirVariable() { before ? setenv("TMPDIR", before->c_str(), 1) : unsetenv("TMPDIR"); }
};

TEST(HeadlessGame, ItsSaveFolderGoesWithItAlsoWhenItFailsToStart) {
    testsupport::TempFolder tmp;
    TempDirVariable redirect(tmp.path);
    {
        HeadlessGame g({.scene = -1});
        EXPECT_EQ(g.saveDir().parent_path(), tmp.path);
        EXPECT_TRUE(std::filesystem::exists(g.saveDir()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
    // The object's destructor does not run when its constructor throws, so the folder has to go
    // some other way.
    EXPECT_ANY_THROW(HeadlessGame({.scene = -1, .width = -1, .drawing = true})); // no surface can be made
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}

} // namespace

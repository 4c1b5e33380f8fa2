// Every test binary starts here: headless and without a sound card unless the
// caller's environment says otherwise, whoever runs it (ctest, a debugger, CI).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

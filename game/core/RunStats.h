#pragma once

// Counters of what happened in this process, for reports and traces.
struct RunStats {
    static inline int coursesWon = 0;
    static inline int gameOvers = 0;
    static inline int crashes = 0;
    static inline int pushes = 0;
    static inline int continues = 0;
    static inline int pickups = 0;
    static int CoursesPlayed() { return coursesWon + gameOvers; }
    static void Reset() { coursesWon = gameOvers = crashes = pushes = continues = pickups = 0; }
    RunStats() = delete;
};

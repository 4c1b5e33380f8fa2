#pragma once
#include <filesystem>
#include <optional>
#include <string>

enum class ControlType { TOUCH = 0, TILT = 1 };

// State shared by both scenes and every component of a race, living as long
// as the process; the settings and the high score persist in data.dat.
struct SaveManager {
    // Saved
    static inline int level = 0;
    static inline ControlType controlType = ControlType::TOUCH;
    static inline int highScore = 0;
    static inline int audioEnabled = 1;
    static inline int playCounts = 0;
    static inline int versionCode = 0;
    static inline std::optional<std::string> gift = std::string();
    // Per run, never saved
    static inline bool firstPlay = true;
    static inline int courseIndex = 0;
    static inline int score = 0;
    static inline float enemySpeed = 0;
    static inline bool relivePlayer = false;

    // The persistent data folder; set once at start-up. The first save or load
    // in a folder takes its lock; UseDataFolder takes it at once.
    static inline std::filesystem::path dataFolder = ".";
    static void UseDataFolder(const std::filesystem::path& folder);

    struct Status {
        std::string error; // empty on success
        bool ok() const { return error.empty(); }
    };
    static Status SaveFile();
    static Status LoadFile();
    // For callers that can only go on with the current values: one log line on failure.
    static void SaveFileOrLog();
    static void LoadFileOrLog();
    static std::string Path();
    // Back to the values a new process starts with, the folder's lock let go (tests).
    static void ResetForTests();

    SaveManager() = delete;

  private:
    static inline const char* fileName = "data.dat";
};

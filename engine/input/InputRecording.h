#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/input/Input.h"

namespace engine {

// A run's input frame by frame, so it can be played back to the bit. The
// file is JSON lines: a header, then a line for every frame that has events
// (pointers, keys, in the order they happened) or whose held input differs
// from the frame before. The header names the format (the product's own,
// so one game's replay is never taken for another's) and its version.
constexpr int kReplayFormatVersion = 2;

class InputRecorder {
  public:
    explicit InputRecorder(std::string format) : format_(std::move(format)) {}
    // The header carries what the run needs besides input (seed, frame time...).
    bool open(const std::filesystem::path& path, Json header, std::string* why = nullptr);
    void attach(Input& input); // records every frame from now on
    void close();
    ~InputRecorder() { close(); }

  private:
    std::string format_;
    std::ofstream out_;
    uint64_t frame_ = 0;
    Input::Frame last_;
    bool first_ = true;
};

class InputPlayback {
  public:
    explicit InputPlayback(std::string format) : format_(std::move(format)) {}
    // Refuses files of another format or another format version with a clear message.
    bool open(const std::filesystem::path& path, std::string* why);
    // The header line alone, with the same checks.
    static bool ReadHeader(const std::string& format, const std::filesystem::path& path, Json& header,
                           std::string* why);
    const Json& header() const { return header_; }
    void attach(Input& input); // replaces every frame's input from now on
    uint64_t lastFrame() const { return lastFrame_; }

  private:
    std::string format_;
    Json header_;
    std::map<uint64_t, Input::Frame> changes_;
    uint64_t frame_ = 0;
    uint64_t lastFrame_ = 0;
    Input::Frame current_;
};

} // namespace engine

#pragma once
// RIFF/WAVE reading and writing. No OpenAL here, so the clip generator can share it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class SampleType { Int16, Float32 };

// Decoded sound: interleaved frames, every format turned into 16-bit.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int sourceBits = 0;       // as stored in the file
    bool sourceFloat = false; // stored as IEEE float
    std::vector<std::int16_t> samples;
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Accepts PCM 8/16/24/32-bit and IEEE float 32/64-bit, mono or stereo (also WAVE_FORMAT_EXTENSIBLE).
// Returns false with a reason in `error` for anything else or a damaged file.
bool decodeWav(std::span<const std::uint8_t> bytes, WavData& out, std::string& error);
bool readWav(const std::filesystem::path& path, WavData& out, std::string& error);

// Writes a whole file at once; float samples in -1..1.
bool writeWav(const std::filesystem::path& path, std::span<const float> interleaved, int sampleRate,
              int channels, SampleType type = SampleType::Int16);

// Streams frames to a file; the header's sizes are patched in close() (or the destructor).
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::filesystem::path& path, int sampleRate, int channels, SampleType type);
    void write(std::span<const float> interleaved);
    bool close();
    bool isOpen() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
    SampleType type_ = SampleType::Int16;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

std::int16_t floatToInt16(float v);

} // namespace engine

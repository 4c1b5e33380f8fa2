#pragma once
// Keeps an offline mix under full scale the way a sound device's output
// limiter does: the gain drops at once to hold a peak at the ceiling and
// comes back smoothly after it. Below the ceiling the samples pass unchanged.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace engine {

class PeakLimiter {
  public:
    static constexpr float kCeiling = 0.98f; // just under full scale
    static constexpr double kReleaseSeconds = 0.05;

    explicit PeakLimiter(int sampleRate) : recover_(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate))) {}

    // Interleaved frames of `channels` samples, all channels under one gain
    // so that the stereo picture stays put.
    void process(std::span<float> samples, int channels) {
        const auto step = static_cast<std::size_t>(std::max(channels, 1));
        for (std::size_t at = 0; at + step <= samples.size(); at += step) {
            const std::span<float> frame = samples.subspan(at, step);
            float peak = 0;
            for (float s : frame)
                peak = std::max(peak, std::fabs(s));
            if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
            if (gain_ < 1) {
                for (float& s : frame)
                    s = static_cast<float>(s * gain_);
                gain_ += (1 - gain_) * recover_;
                if (1 - gain_ < 1e-6) gain_ = 1;
            }
        }
    }

  private:
    double recover_;
    double gain_ = 1;
};

} // namespace engine

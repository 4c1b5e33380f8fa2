#pragma once
// Measurements on captured mono sound.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace sig {

inline std::vector<float> cosine(double hz, std::size_t frames, float amplitude, double phase = 0.0,
                                 int rate = 44100) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(
                               std::cos(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase));
    return s;
}

// A piece of a capture; the capture may be a temporary of the same expression.
inline std::span<const float> part(const std::vector<float>& v, std::size_t offset,
                                   std::size_t count = std::dynamic_extent) {
    return std::span<const float>(v).subspan(offset, count);
}

// The tone's frequency from its zero crossings: half periods counted between the first crossing and
// the last, timed to a fraction of a sample, so short windows measure as well as long ones.
inline double crossingsHz(std::span<const float> s, int rate = 44100) {
    double first = -1.0, last = -1.0;
    std::size_t n = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]);
            if (n++ == 0) first = at;
            last = at;
        }
    return n < 2 ? 0.0 : static_cast<double>(n - 1) / 2.0 * rate / (last - first);
}

inline double rms(std::span<const float> s) {
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

inline double mean(std::span<const float> s) {
    double sum = 0.0;
    for (float v : s)
        sum += v;
    return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

inline double peak(std::span<const float> s) {
    double m = 0.0;
    for (float v : s)
        m = std::max(m, static_cast<double>(std::fabs(v)));
    return m;
}

// The largest jump between neighbouring samples: a click shows up here.
inline double maxStep(std::span<const float> s) {
    double m = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i)
        m = std::max(m, static_cast<double>(std::fabs(s[i] - s[i - 1])));
    return m;
}

} // namespace sig

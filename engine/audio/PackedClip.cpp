/*
 * Packs 16-bit sound without loss and unpacks it again. Each sample is predicted from up to three
 * earlier ones of its channel, and only the difference is stored, as a Rice code whose length
 * grows with its size. The packer tries every predictor and parameter on a block and writes the
 * cheapest pair ahead of the bits; the unpacker reads that pair and repeats the same predictions.
 * Both sides must therefore update their history alike and agree on the constants below, which the
 * file does not carry.
 */
#include "engine/audio/PackedClip.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// "KCLP", a version byte, the channel count, the rate and the frames (little
// endian), then each channel's samples in blocks: a byte for the predictor,
// a byte for the Rice parameter, then the residuals' bits, most significant
// first. Each channel's prediction runs on across blocks from silence.
constexpr std::array<std::uint8_t, 4> kMagic{'K', 'C', 'L', 'P'};
constexpr std::uint8_t kVersion = 1;
// 14 bytes: the version sits at offset 4, the channels at 5, the rate at 6 and the frames at 10,
// as unpackClip() reads them.
constexpr std::size_t kHeader = 4 + 1 + 1 + 4 + 4;
// Frames per block and channel; the last block may be shorter. A different value here would make
// existing files unreadable, so it needs a new kVersion.
constexpr std::size_t kBlock = 2048;
constexpr int kOrders = 4;
// The widest 16-bit residual, from order 3, stays under 2^20 after Zigzag, so a larger parameter
// could never save bits.
constexpr int kMaxRice = 20;
// A quotient this long is followed by the raw 32-bit value instead.
constexpr std::uint32_t kEscape = 24;

// Order 0 predicts silence, 1 a held value, 2 a straight line, 3 a parabola. After 10, 20, 30
// order 2 gives 2 * 30 - 20 = 40; after 1, 4, 9 order 3 gives 27 - 12 + 1 = 16.
std::int32_t Predict(int order, const std::int32_t* h) { // h[0] the last sample, h[1] the one before...
    switch (order) {
    case 1:
        return h[0];
    case 2:
        return 2 * h[0] - h[1];
    case 3:
        return 3 * h[0] - 3 * h[1] + h[2];
    default:
        return 0;
    }
}

// Interleaves the signs so that small differences become small codes: 0, -1, 1, -2 map to 0, 1, 2,
// 3. Adding 1 before negating keeps the lowest int from overflowing.
std::uint32_t Zigzag(std::int32_t v) {
    return v >= 0 ? static_cast<std::uint32_t>(v) << 1 : (static_cast<std::uint32_t>(-(v + 1)) << 1) | 1u;
}
std::int32_t Unzigzag(std::uint32_t u) {
    return (u & 1u) ? -static_cast<std::int32_t>(u >> 1) - 1 : static_cast<std::int32_t>(u >> 1);
}

// The exact cost of what packClip() writes: q ones, a zero and k low bits. For u = 37 and k = 3, q
// is 4 and the code 11110 101 takes 8 bits. An escape has no closing zero, hence 24 + 32.
std::uint64_t RiceBits(std::uint32_t u, int k) {
    const std::uint32_t q = u >> k;
    return q >= kEscape ? kEscape + 32 : q + 1 + static_cast<std::uint32_t>(k);
}

// Appends bits to a byte vector it does not own. Up to 7 bits wait in acc_, so flush() must come
// before anything else is pushed to that vector.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }
    void bit(std::uint32_t b) {
        acc_ = (acc_ << 1) | b;
        if (++n_ == 8) flush();
    }
    void flush() {
        if (n_ == 0) return;
        // Moves a part-filled byte to the top and pads it with zeros: 101 becomes 10100000.
        out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - n_)));
        acc_ = 0;
        n_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0; // the bits of the byte under way
    int n_ = 0;
};

// Reads through a 64-bit window, most significant bit first.
class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}
    bool get(int bits, std::uint32_t& v) {
        v = 0;
        // Without this, k = 0 would shift the window by 64 below, which is undefined.
        if (bits == 0) return true;
        if (have_ < bits) refill();
        if (have_ < bits) return false;
        v = static_cast<std::uint32_t>(window_ >> (64 - bits));
        window_ <<= bits;
        have_ -= bits;
        return true;
    }
    // Ones up to `limit`, and the zero that ends them when it comes first.
    bool unary(std::uint32_t limit, std::uint32_t& q) {
        q = 0;
        while (q < limit) {
            if (have_ == 0) refill();
            if (have_ == 0) return false;
            const int ones = std::min(std::countl_one(window_), have_);
            // Stops at the limit because the raw value after an escape may itself begin with ones.
            // When the ones empty the window instead, the loop refills and counts on.
            const int take = std::min(ones, static_cast<int>(limit - q));
            window_ <<= take;
            have_ -= take;
            q += static_cast<std::uint32_t>(take);
            if (q < limit && have_ > 0) { // the zero
                window_ <<= 1;
                --have_;
                return true;
            }
        }
        return true;
    }
    // To the next whole byte: blocks start on one.
    void align() {
        // Refills add whole bytes, so the remainder is what is left of the current byte: with 13
        // bits in hand, 5 are dropped.
        const int extra = have_ % 8;
        window_ <<= extra;
        have_ -= extra;
    }

  private:
    void refill() {
        // Tops up while a whole byte fits, leaving at least 57 bits unless the input ends, enough
        // for the largest read of 32.
        while (have_ <= 56 && next_ < in_.size()) {
            window_ |= std::uint64_t{in_[next_++]} << (56 - have_);
            have_ += 8;
        }
    }
    std::span<const std::uint8_t> in_;
    std::size_t next_ = 0;
    std::uint64_t window_ = 0; // the next bits, from the top; zeros below them
    int have_ = 0;
};

// Byte by byte, so the file is the same on any machine: 44100, or 0xAC44, is stored as 44 AC 00
// 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

} // namespace

bool isPackedClip(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

std::vector<std::uint8_t> packClip(const WavData& sound) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    // Keeps a channel count of zero from dividing by zero below.
    const int channels = std::max(sound.channels, 1);
    const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(channels);
    out.push_back(kVersion);
    out.push_back(static_cast<std::uint8_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sound.sampleRate));
    Put32(out, static_cast<std::uint32_t>(frames));
    std::vector<std::uint32_t> residuals(kBlock);
    for (int c = 0; c < channels; ++c) {
        std::int32_t history[3] = {0, 0, 0};
        for (std::size_t from = 0; from < frames; from += kBlock) {
            const std::size_t n = std::min(kBlock, frames - from);
            auto sample = [&](std::size_t i) {
                return std::int32_t{sound.samples[(from + i) * static_cast<std::size_t>(channels) +
                                                  static_cast<std::size_t>(c)]};
            };
            // The predictor and parameter that store this block in the fewest bits.
            int bestOrder = 0, bestK = 0;
            std::uint64_t bestBits = ~std::uint64_t{0};
            for (int order = 0; order < kOrders; ++order) {
                // Each trial runs on a copy; the real history moves only when the block is
                // written.
                std::int32_t h[3] = {history[0], history[1], history[2]};
                for (std::size_t i = 0; i < n; ++i) {
                    const std::int32_t s = sample(i);
                    residuals[i] = Zigzag(s - Predict(order, h));
                    h[2] = h[1];
                    h[1] = h[0];
                    h[0] = s;
                }
                for (int k = 0; k <= kMaxRice; ++k) {
                    std::uint64_t bits = 0;
                    for (std::size_t i = 0; i < n; ++i)
                        bits += RiceBits(residuals[i], k);
                    // Ties keep the lower order and parameter. A full block of silence takes order
                    // 0 and k = 0, one bit a sample: 256 bytes after its two parameter bytes.
                    if (bits < bestBits) bestBits = bits, bestOrder = order, bestK = k;
                }
            }
            out.push_back(static_cast<std::uint8_t>(bestOrder));
            out.push_back(static_cast<std::uint8_t>(bestK));
            BitWriter w(out);
            for (std::size_t i = 0; i < n; ++i) {
                const std::int32_t s = sample(i);
                const std::uint32_t u = Zigzag(s - Predict(bestOrder, history));
                const std::uint32_t q = u >> bestK;
                if (q >= kEscape) {
                    for (std::uint32_t j = 0; j < kEscape; ++j)
                        w.bit(1);
                    w.put(u, 32);
                } else {
                    for (std::uint32_t j = 0; j < q; ++j)
                        w.bit(1);
                    w.bit(0);
                    w.put(u & ((1u << bestK) - 1u), bestK);
                }
                history[2] = history[1];
                history[1] = history[0];
                history[0] = s;
            }
            // Pads to a whole byte, since the next block's parameters are pushed straight into the
            // vector; align() skips the same padding when reading.
            w.flush();
        }
    }
    return out;
}

bool unpackClip(std::span<const std::uint8_t> bytes, WavData& out, std::string& error) {
    if (!isPackedClip(bytes) || bytes.size() < kHeader) {
        error = "not a packed clip";
        return false;
    }
    if (bytes[4] != kVersion) {
        error = "packed clip of an unknown version";
        return false;
    }
    const int channels = bytes[5];
    const std::uint32_t rate = Get32(bytes.data() + 6), frames = Get32(bytes.data() + 10);
    if (channels < 1 || channels > 2 || rate == 0 || rate > 384000) {
        error = "packed clip with an unusable format";
        return false;
    }
    // Every sample takes at least a bit: a count the file cannot hold is damage.
    if (frames > (bytes.size() - kHeader) * 8) {
        error = "packed clip cut short";
        return false;
    }
    // Errors above leave the caller's data alone; from here on a failure leaves it partly filled.
    out = WavData{};
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.sourceBits = 16;
    // The count check above bounds this allocation: 1000 bytes after the header allow at most 8000
    // frames.
    out.samples.assign(std::size_t{frames} * static_cast<std::size_t>(channels), 0);
    BitReader r(bytes.subspan(kHeader));
    for (int c = 0; c < channels; ++c) {
        std::int32_t history[3] = {0, 0, 0};
        for (std::size_t from = 0; from < frames; from += kBlock) {
            const std::size_t n = std::min<std::size_t>(kBlock, frames - from);
            std::uint32_t order = 0, k = 0;
            // Both bytes are checked before use: order picks the predictor, and k up to 20 with q
            // below 24 keeps q << k within 32 bits.
            if (!r.get(8, order) || !r.get(8, k) || order >= kOrders || k > kMaxRice) {
                error = "packed clip damaged";
                return false;
            }
            for (std::size_t i = 0; i < n; ++i) {
                std::uint32_t q = 0, u = 0;
                bool ok = r.unary(kEscape, q);
                // Nothing to read once the input has run out; the check below reports it.
                if (!ok) {
                } else if (q >= kEscape) {
                    ok = r.get(32, u);
                } else {
                    std::uint32_t low = 0;
                    ok = r.get(static_cast<int>(k), low);
                    u = (q << k) | low;
                }
                // Added in 64 bits because a damaged escape can hold any 32-bit value. The range
                // check then keeps the history within 16 bits, so Predict() cannot overflow.
                const std::int64_t s = std::int64_t{Unzigzag(u)} + Predict(static_cast<int>(order), history);
                if (!ok || s < -32768 || s > 32767) {
                    error = "packed clip damaged";
                    return false;
                }
                const auto v = static_cast<std::int32_t>(s);
                // Channels are stored one after the other but put back interleaved: frame 5 of the
                // second stereo channel goes to index 11.
                out.samples[(from + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                    static_cast<std::int16_t>(v);
                history[2] = history[1];
                history[1] = history[0];
                history[0] = v;
            }
            r.align();
        }
    }
    return true;
}

bool writePackedClip(const std::filesystem::path& path, const WavData& sound) {
    const std::vector<std::uint8_t> bytes = packClip(sound);
    // Replaces an existing file. If the path cannot be opened, the write does nothing and the
    // result is false.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace engine

/*
 * Turns sound files into interleaved 16-bit samples and writes float samples out as WAV. readWav
 * loads the whole file and hands it to unpackClip or decodeWav, depending on its first bytes.
 * decodeWav walks the chunks, checks the format, then converts sample by sample. Writing goes
 * through WavWriter: open puts down a header with zero sizes, write encodes and appends, and close
 * goes back to fill in the sizes. A failed write is remembered in failed_ and reported by close,
 * so callers must look at close's result.
 */
#include "engine/audio/Wav.h"

#include "engine/audio/PackedClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24 as a
// plain int would run into the sign bit.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Low byte first, whatever the host's byte order. Bits above the low 16 are dropped, which put32
// relies on.
void put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// Builds the fixed 44-byte header. WavWriter::close patches it at offsets 4 and 40, so a field
// added or resized here must be matched there.
std::vector<std::uint8_t> header(int sampleRate, int channels, SampleType type, std::uint32_t dataBytes) {
    const std::uint32_t bytesPerSample = type == SampleType::Int16 ? 2 : 4;
    std::vector<std::uint8_t> h;
    h.reserve(44);
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own field: 36 more header bytes, the data, and a
    // pad byte when the data length is odd.
    put32(h, 36 + dataBytes + (dataBytes & 1));
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(h, 16);
    put16(h, type == SampleType::Int16 ? kFormatPcm : kFormatFloat);
    put16(h, static_cast<std::uint32_t>(channels));
    put32(h, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo Int16 gives 44100 * 2 * 2 = 176400
    // and 4.
    put32(h, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(channels) * bytesPerSample);
    put16(h, static_cast<std::uint32_t>(channels) * bytesPerSample);
    put16(h, bytesPerSample * 8);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    put32(h, dataBytes);
    return h;
}

void encode(std::span<const float> in, SampleType type, std::vector<std::uint8_t>& out) {
    out.clear();
    if (type == SampleType::Int16) {
        out.reserve(in.size() * 2);
        for (float f : in)
            put16(out, static_cast<std::uint16_t>(floatToInt16(f)));
    } else {
        out.reserve(in.size() * 4);
        for (float f : in) {
            std::uint32_t bits;
            // Copies the float's bit pattern as an integer, so put32 can write it in the file's
            // byte order.
            std::memcpy(&bits, &f, 4);
            put32(out, bits);
        }
    }
}

} // namespace

// Scales by 32767 on both sides, so -1 becomes -32767 and -32768 does not occur. Values outside
// -1..1 are clamped first, and halves round away from zero: 0.5 gives 16383.5 and so 16384.
std::int16_t floatToInt16(float v) {
    const float scaled = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    return static_cast<std::int16_t>(scaled);
}

// `out` is written only after every check has passed, so a refused file leaves it as it was. A
// data chunk of zero length is accepted and gives no samples.
bool decodeWav(std::span<const std::uint8_t> b, WavData& out, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFmt = false;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    std::size_t pos = 12;
    // Each chunk is a four-byte tag and a four-byte size, followed by its body; `avail` is what
    // the file really holds after those eight bytes. Chunks with other tags are skipped.
    while (pos + 8 <= b.size()) {
        const std::uint8_t* chunk = b.data() + pos;
        const std::size_t size = le32(chunk + 4);
        const std::size_t avail = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > avail) {
                error = "bad fmt chunk";
                return false;
            }
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            blockAlign = le16(chunk + 20);
            bits = le16(chunk + 22);
            if (format == kFormatExtensible) {
                if (size < 40) {
                    error = "bad extensible fmt chunk";
                    return false;
                }
                // The real format code sits 24 bytes into the chunk body, which is why the body
                // must have the full 40 bytes.
                format = le16(chunk + 32); // first two bytes of the sub-format GUID
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The search ends at the first data chunk, so a fmt chunk has to come before it; one
            // that follows is not seen and the file is refused.
            data = chunk + 8;
            dataSize =
                std::min(size, avail); // tolerate a truncated last chunk, as writers that crashed leave
            break;
        }
        if (size > avail) break;
        // Chunk bodies are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        // The check above keeps `size` within the file, so the sum cannot wrap.
        pos += 8 + size + (size & 1);
    }
    if (!haveFmt) {
        error = "no fmt chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = "only mono and stereo are supported, got " + std::to_string(channels) + " channels";
        return false;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcm && !flt) {
        error =
            "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    const std::size_t bytesPerSample = bits / 8u;
    // Samples must be tightly packed, as the loop below steps by bytesPerSample. 24-bit stereo
    // needs a block of 6; the same samples padded to 4 bytes each give 8 and are refused. Passing
    // also means blockAlign is not zero for the division that follows.
    if (blockAlign != bytesPerSample * channels) {
        error = "inconsistent block alignment";
        return false;
    }
    // Whole frames only: 10 bytes of 16-bit stereo make 10 / 4 = 2 frames, so 4 samples, and the
    // last 2 bytes are dropped.
    const std::size_t count = dataSize / blockAlign * channels;
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.sourceBits = bits;
    out.sourceFloat = flt;
    out.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * bytesPerSample;
        std::int16_t s = 0;
        if (flt && bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            // NaN and infinities become silence. A NaN would pass through the clamp in
            // floatToInt16, and converting it to an integer is undefined.
            s = floatToInt16(std::isfinite(f) ? f : 0.0f);
        } else if (flt) {
            double d;
            std::memcpy(&d, p, 8);
            s = floatToInt16(std::isfinite(d) ? static_cast<float>(d) : 0.0f);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -32768, 128 gives 0 and
            // 255 gives 32512.
            s = static_cast<std::int16_t>((p[0] - 128) * 256);
        } else {
            // Keep the top 16 bits of a little-endian signed sample.
            s = static_cast<std::int16_t>(le16(p + bytesPerSample - 2));
        }
        out.samples[i] = s;
    }
    return true;
}

bool readWav(const std::filesystem::path& path, WavData& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    // In one read: byte by byte through the stream costs more than decoding.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which is treated like an empty file: nothing is read and the
    // decoder refuses the empty buffer.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty() &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path.string();
        return false;
    }
    // The game's own packed clips are read here too, whatever the file's name.
    if (!(isPackedClip(bytes) ? unpackClip(bytes, out, error) : decodeWav(bytes, out, error))) {
        // The decoders know nothing of the path, so it is put in front of their reason here.
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

bool writeWav(const std::filesystem::path& path, std::span<const float> interleaved, int sampleRate,
              int channels, SampleType type) {
    WavWriter w;
    if (!w.open(path, sampleRate, channels, type)) return false;
    w.write(interleaved);
    return w.close();
}

WavWriter::~WavWriter() {
    close();
}

// A file still open from an earlier call is finished first, and its result is dropped; call close
// beforehand to learn it.
bool WavWriter::open(const std::filesystem::path& path, int sampleRate, int channels, SampleType type) {
    close();
    file_ = std::fopen(path.string().c_str(), "wb");
    if (!file_) return false;
    type_ = type;
    dataBytes_ = 0;
    failed_ = false;
    const auto h = header(sampleRate, channels, type, 0);
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    return !failed_;
}

// Without an open file this does nothing. Samples go out in the order given, so successive calls
// continue one interleaved stream.
void WavWriter::write(std::span<const float> interleaved) {
    if (!file_ || interleaved.empty()) return;
    std::vector<std::uint8_t> bytes;
    encode(interleaved, type_, bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    dataBytes_ += bytes.size();
}

bool WavWriter::close() {
    if (!file_) return !failed_;
    bool ok = !failed_;
    if (dataBytes_ & 1) ok = ok && std::fputc(0, file_) != EOF;
    // Patch the two sizes; the rest of the header was right from the start.
    const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFF0u));
    std::vector<std::uint8_t> riff, data;
    put32(riff, 36 + size + (size & 1));
    put32(data, size);
    // Once a step has failed the later ones are skipped, and the sizes on disk may stay at zero.
    ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(riff.data(), 1, 4, file_) == 4;
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(data.data(), 1, 4, file_) == 4;
    // fclose stands on the left so that it runs even after a failure. It also flushes buffered
    // data, so a full disk may show up only here.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    // Kept so that a second close, or the destructor's, finds no file and repeats the same result.
    failed_ = !ok;
    return ok;
}

} // namespace engine

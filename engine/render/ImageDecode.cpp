/*
 * Turns untrusted PNG or JPEG bytes into RGBA pixels without letting a small file cost much memory
 * or time. DecodeImage reads the declared size, walks the file's structure with CheckPng or
 * CheckJpeg, and only then hands the bytes to SDL_image and copies the surface out through
 * ToBitmap. StartImageDecode wraps that same call either as an answer computed on the spot or as a
 * detached thread with a deadline. The thread and its handle share one block guarded by a mutex,
 * so either may go away first.
 */
#include "engine/render/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/render/ImageHeader.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// A progressive JPEG passes over every block once a scan: encoders write about
// ten; thousands of tiny ones are a way to spend seconds on a small file.
constexpr int kMaxJpegScans = 64;
// Counts each marker met outside scan data, so a file made of tiny segments cannot keep the walk
// going.
constexpr int kMaxJpegSegments = 4096;

// Reads n bytes, at most four, as a big-endian number: 01 02 gives 258. The caller must already
// know that they lie inside b. The cast to unsigned char matters where char is signed, or a byte
// such as 0xFF would set all the higher bits.
std::uint32_t Be(std::string_view b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

// The bytes a PNG's filtered rows take, all Adam7 passes when interlaced.
std::uint64_t PngRawBytes(std::uint64_t w, std::uint64_t h, unsigned bitsPerPixel, bool interlaced) {
    // Each row is one filter byte plus its pixels rounded up to whole bytes: 10 pixels of 1 bit
    // take 1 + 2 = 3 bytes. An empty pass has no rows, so it must not count filter bytes either.
    auto rows = [&](std::uint64_t pw, std::uint64_t ph) {
        return pw == 0 || ph == 0 ? 0 : ph * (1 + (pw * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(w, h);
    // The x and y of each Adam7 pass's first pixel, with its x and y spacing in the table below.
    static constexpr int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static constexpr int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    std::uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const auto sx = static_cast<std::uint64_t>(start[p][0]), sy = static_cast<std::uint64_t>(start[p][1]);
        const auto dx = static_cast<std::uint64_t>(step[p][0]), dy = static_cast<std::uint64_t>(step[p][1]);
        // Pixels of the pass along each side, rounded up. An image 5 wide has (5 - 4 + 7) / 8 = 1
        // column in the second pass; one 4 wide has none, and the comparison keeps the unsigned
        // subtraction from wrapping.
        total += rows(w > sx ? (w - sx + dx - 1) / dx : 0, h > sy ? (h - sy + dy - 1) / dy : 0);
    }
    return total;
}

// The PNG with only what draws it (IHDR, PLTE, tRNS, IDAT, IEND), or why not.
// Every chunk must lie inside the file, and the pixel data must inflate to no
// more than the declared pixels take.
bool CheckPng(std::string_view b, std::string& kept, std::string& why) {
    // Eight signature bytes and a 25-byte IHDR chunk (length, name, 13 bytes of data, CRC) must be
    // there, which puts the fixed offsets read below, up to b[28], in range.
    if (b.size() < 8 + 25 || b.substr(12, 4) != "IHDR" || Be(b, 8, 4) != 13) {
        why = "no PNG header";
        return false;
    }
    const std::uint32_t w = Be(b, 16, 4), h = Be(b, 20, 4);
    const unsigned depth = static_cast<unsigned char>(b[24]), colour = static_cast<unsigned char>(b[25]);
    // Samples per pixel for each PNG colour type; 0 marks a type that does not exist and is
    // refused below.
    const unsigned channels = colour == 0   ? 1
                              : colour == 2 ? 3
                              : colour == 3 ? 1
                              : colour == 4 ? 2
                              : colour == 6 ? 4
                                            : 0;
    const bool depthOk = colour == 3   ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                         : colour == 0 ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                                       : depth == 8 || depth == 16;
    // Bytes 26 and 27 are the compression and filter methods, for which PNG defines only 0; byte
    // 28 is 0 for plain rows or 1 for Adam7.
    if (channels == 0 || !depthOk || b[26] != 0 || b[27] != 0 || static_cast<unsigned char>(b[28]) > 1) {
        why = "an unknown PNG pixel format";
        return false;
    }
    // The ceiling for the inflated data: 16x16 in 8-bit RGBA gives 16 * (1 + 64) = 1040 bytes.
    const std::uint64_t raw = PngRawBytes(w, h, channels * depth, b[28] == 1);

    z_stream z{};
    // Once this succeeds, failures leave the loop by break instead of returning, so that
    // inflateEnd runs.
    if (inflateInit(&z) != Z_OK) {
        why = "no memory to check the pixel data";
        return false;
    }
    // Each round overwrites the last one's output. Only the count is wanted, so the check needs
    // the same memory however far the data inflates.
    std::array<unsigned char, 64 * 1024> scratch{};
    std::uint64_t inflated = 0;
    bool streamEnded = false, ok = false;
    kept.assign(b.substr(0, 8));
    for (std::size_t at = 8;;) {
        // An empty chunk takes 12 bytes: length, name and CRC. Since at never passes the end of b,
        // the subtraction cannot wrap.
        if (b.size() - at < 12) {
            why = "the file ends before its last chunk";
            break;
        }
        const std::uint32_t length = Be(b, at, 4);
        const std::string_view type = b.substr(at + 4, 4);
        // Compared with what remains, not added to at, so a huge declared length cannot overflow
        // the sum.
        if (length > b.size() - at - 12) {
            why = "a chunk declares " + std::to_string(length) + " bytes, past the end of the file";
            break;
        }
        if (!std::all_of(type.begin(), type.end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
            why = "a chunk without a name";
            break;
        }
        const std::string_view chunk = b.substr(at, 12 + std::size_t{length});
        // Moved on before the branches, because some of them continue straight to the next chunk.
        at += chunk.size();
        if (type == "IDAT") {
            if (streamEnded) continue; // data after the stream's end draws nothing
            // The IDAT chunks hold one zlib stream cut into pieces, so z keeps its state from one
            // chunk to the next. The const_cast only suits zlib's pointer type; inflate does not
            // write to its input.
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data() + 8));
            z.avail_in = length;
            while (z.avail_in > 0 && !streamEnded) {
                z.next_out = scratch.data();
                z.avail_out = scratch.size();
                const int r = inflate(&z, Z_NO_FLUSH);
                inflated += scratch.size() - z.avail_out;
                if (r == Z_STREAM_END)
                    streamEnded = true;
                else if (r != Z_OK && r != Z_BUF_ERROR)
                    break;
                // Checked after every round, so data that expands enormously is dropped at most
                // one scratch buffer past the ceiling.
                if (inflated > raw) break;
                if (r == Z_BUF_ERROR && z.avail_in == 0) break;
            }
            if (inflated > raw) {
                why = "its pixel data inflates past what " + std::to_string(w) + "x" + std::to_string(h) +
                      " pixels take";
                break;
            }
            if (z.avail_in > 0 && !streamEnded) {
                why = "its pixel data is corrupt";
                break;
            }
        } else if (type != "IHDR" && type != "PLTE" && type != "tRNS" && type != "IEND") {
            // Ancillary chunks (text, colour profiles, animation...) do not
            // draw the icon, and some decompress without bound: left out.
            if (type[0] >= 'A' && type[0] <= 'Z') {
                // A capital first letter marks a chunk the decoder must understand. Leaving it out
                // could change the picture, so the file is refused, whereas a tEXt chunk is merely
                // skipped.
                why = "an unknown critical chunk";
                break;
            }
            continue;
        }
        // Copied whole, with its length and CRC, so the kept file is still a well-formed PNG.
        kept.append(chunk);
        // The only way to succeed; bytes after IEND are not copied.
        if (type == "IEND") {
            ok = true;
            break;
        }
    }
    inflateEnd(&z);
    return ok;
}

// A JPEG's structure: segments inside the file, one frame of at most four
// components, a bounded number of scans, an end.
bool CheckJpeg(std::string_view b, std::string& why) {
    const auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(b[at]); };
    int frames = 0, scans = 0, segments = 0;
    // Starts after the two-byte start-of-image marker.
    std::size_t at = 2;
    for (;;) {
        if (at + 2 > b.size()) {
            why = "the file ends before its end marker";
            return false;
        }
        if (u8(at) != 0xFF) {
            why = "a segment where a marker goes";
            return false;
        }
        const unsigned marker = u8(at + 1);
        // Extra FF bytes may pad a marker. Stepping by one lets the last FF begin the real marker,
        // and the padding is not counted as a segment.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (++segments > kMaxJpegSegments) {
            why = "more than " + std::to_string(kMaxJpegSegments) + " segments";
            return false;
        }
        if (marker == 0xD9) {
            if (frames == 1 && scans > 0) return true;
            why = "no image before its end";
            return false;
        }
        // These markers stand alone, with no length field to read.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0x00) {
            why = "a marker out of place";
            return false;
        }
        if (at + 4 > b.size()) {
            why = "the file ends inside a segment";
            return false;
        }
        // The length counts its own two bytes but not the marker, so the segment ends at at + 2 +
        // length.
        const std::size_t length = Be(b, at + 2, 2);
        if (length < 2 || length > b.size() - at - 2) {
            why = "a segment declares " + std::to_string(length) + " bytes, past the end of the file";
            return false;
        }
        // C0 to CF are frame headers, except C4, C8 and CC, which have other uses.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The component count follows the length, precision, height and width. Each component
            // adds three bytes, so a colour image with three has a length of 8 + 9 = 17.
            const std::size_t components = length >= 8 ? u8(at + 9) : 0;
            if (++frames > 1 || components < 1 || components > 4 || length != 8 + 3 * components) {
                why = "a frame header that is not one of one to four components";
                return false;
            }
            for (std::size_t c = 0; c < components; ++c) {
                // The horizontal factor is in the high four bits and the vertical in the low four:
                // 0x21 means 2 by 1.
                const unsigned sampling = u8(at + 11 + 3 * c);
                if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 ||
                    (sampling & 15) > 4) {
                    why = "a component sampled out of range";
                    return false;
                }
            }
        }
        at += 2 + length;
        if (marker != 0xDA) continue;
        if (frames == 0) {
            why = "a scan before the frame header";
            return false;
        }
        if (++scans > kMaxJpegScans) {
            why = "more than " + std::to_string(kMaxJpegScans) + " scans";
            return false;
        }
        // The scan's coded data, up to the next marker.
        while (at + 1 < b.size()) {
            if (u8(at) != 0xFF) {
                ++at;
                continue;
            }
            const unsigned next = u8(at + 1);
            // FF 00 is a data byte of FF, and D0 to D7 are restart markers inside the scan;
            // neither ends it. Another marker stops the loop with at still on it, for the outer
            // loop to read.
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
            } else if (next == 0xFF) {
                ++at;
            } else {
                break;
            }
        }
    }
}

// Leaves s to the caller and frees only its own converted copy.
Bitmap ToBitmap(SDL_Surface* s) {
    Bitmap out;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return out;
    out.width = c->w;
    out.height = c->h;
    out.rgba.resize(static_cast<std::size_t>(c->w) * static_cast<std::size_t>(c->h) * 4);
    SDL_LockSurface(c);
    // Copied row by row because a surface's pitch may be wider than its pixels, while the bitmap's
    // rows are packed.
    for (int y = 0; y < c->h; ++y)
        std::copy_n(static_cast<const Uint8*>(c->pixels) + y * c->pitch, c->w * 4,
                    out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return out;
}

class ImmediateDecode : public ImageDecode {
  public:
    explicit ImmediateDecode(DecodedImage d) : result_(std::move(d)) {}
    bool done() const override { return true; }
    DecodedImage take() override { return std::move(result_); }

  private:
    DecodedImage result_;
};

// A decode on its own thread, given up at the deadline. The handle can be destroyed while the
// thread runs, since the thread holds its own reference to the shared block and owns its copy of
// the bytes.
class ThreadDecode : public ImageDecode {
  public:
    ThreadDecode(std::string bytes, const ImageLimits& limits)
        : shared_(std::make_shared<Shared>()),
          deadline_(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(limits.maxSeconds))),
          limits_(limits) {
        // Detached: a decode past its time is left to finish on its own, and
        // its answer goes nowhere.
        std::thread([shared = shared_, bytes = std::move(bytes), limits] {
            // Decoded without the lock, so take() never waits for the decoder, only for the short
            // handover below.
            DecodedImage d = DecodeImage(bytes, limits);
            std::lock_guard lock(shared->m);
            shared->result = std::move(d);
            // Set after the result and under the same lock, so whoever sees it in take() finds the
            // result complete.
            shared->finished = true;
        }).detach();
    }
    bool done() const override { return shared_->finished || Clock::now() >= deadline_; }
    DecodedImage take() override {
        std::lock_guard lock(shared_->m);
        // Looked at again because done() may have come true by the deadline alone; an answer that
        // arrived since then is still handed over.
        if (shared_->finished) return std::move(shared_->result);
        return {std::nullopt, "decoding took longer than " +
                                  std::to_string(static_cast<long>(limits_.maxSeconds * 1000)) + " ms"};
    }

  private:
    struct Shared {
        std::mutex m;
        // Atomic because done() reads it without taking the mutex.
        std::atomic<bool> finished{false};
        DecodedImage result;
    };
    std::shared_ptr<Shared> shared_;
    Clock::time_point deadline_;
    ImageLimits limits_;
};

} // namespace

// Runs the cheap checks first, and each refusal returns a reason in place of an image.
DecodedImage DecodeImage(std::string_view bytes, const ImageLimits& limits) {
    const auto started = Clock::now();
    auto refuse = [](std::string why) { return DecodedImage{std::nullopt, std::move(why)}; };
    // Judged by its header first: a small file may declare an image of gigabytes.
    const std::optional<ImageSize> size = ReadImageSize(bytes);
    if (!size) return refuse("not a PNG or JPEG image");
    // With the default limit of 4096 a side, the RGBA pixels take at most 4096 * 4096 * 4 bytes,
    // or 64 MiB.
    if (size->width > limits.maxSide || size->height > limits.maxSide)
        return refuse(std::to_string(size->width) + "x" + std::to_string(size->height) +
                      " pixels, larger than " + std::to_string(limits.maxSide) + "x" +
                      std::to_string(limits.maxSide));
    std::string why, kept;
    const bool png = bytes[0] != '\xFF';
    if (png ? !CheckPng(bytes, kept, why) : !CheckJpeg(bytes, why)) return refuse(why);
    // For a PNG the decoder sees only the filtered copy. SDL reads this memory in place, so kept
    // and bytes must outlive the load.
    const std::string_view checked = png ? std::string_view(kept) : bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(checked.data(), static_cast<int>(checked.size()));
    // The 1 makes SDL_image close rw, even when loading fails.
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, png ? "PNG" : "JPG") : nullptr;
    if (!s) return refuse(std::string("does not decode: ") + IMG_GetError());
    Bitmap pixels = ToBitmap(s);
    SDL_FreeSurface(s);
    if (pixels.width != size->width || pixels.height != size->height)
        return refuse("decodes to another size than its header declares");
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    // A decode on this thread cannot be interrupted, so the time is judged afterwards and a late
    // picture is dropped.
    if (took > limits.maxSeconds)
        return refuse("decoding took " + std::to_string(static_cast<long>(took * 1000)) +
                      " ms, longer than " + std::to_string(static_cast<long>(limits.maxSeconds * 1000)) +
                      " ms");
    return {std::move(pixels), {}};
}

std::shared_ptr<ImageDecode> StartImageDecode(std::string bytes, const ImageLimits& limits, bool threaded) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without thread support decodes during this call, whatever the caller asked
    // for.
    threaded = false;
#endif
    if (!threaded) return std::make_shared<ImmediateDecode>(DecodeImage(bytes, limits));
    return std::make_shared<ThreadDecode>(std::move(bytes), limits);
}

} // namespace engine

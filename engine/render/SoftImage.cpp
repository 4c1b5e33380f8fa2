/*
 * Draws pictures and single-colour rectangles onto an SDL surface with the processor. A SoftImage
 * owns its pixels; draw clips the request, then copies whole rows when not blending, or walks the
 * row spans that findSpans works out at the first blended draw. Clear stretches are skipped, solid
 * ones copied and mixed ones go to BlendSpan, which BlendFill also uses with one repeated colour.
 * Those spans are kept, so the pixels must not change afterwards. Calls that do not fit the
 * formats or need extra alpha go through SDL's own blit. The AVX2, SSE2 and single-pixel blends
 * have to give equal results, since one span can pass through more than one of them.
 */
#include "engine/render/SoftImage.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// Needs a GNU-style compiler for the target attribute and the processor test. Where it is not
// defined, the #if tests below read it as 0.
#define KESTRUN_AVX2 1
#endif

namespace engine {

namespace {

// Clear or solid stretches shorter than this are blended with their
// neighbours: a blend handles them exactly, and fewer spans cost less.
constexpr int kMinSpan = 16;

// Frames whose colours sit where an ARGB8888 pixel has them (RGB888, ARGB8888).
bool RgbLike(const SDL_Surface* s) {
    // The alpha mask is not looked at: in RGB888 the top byte is unused, so blending may write
    // there.
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
           f->Bmask == 0x000000FF;
}

// The pitch counts bytes and may include padding, so the row is found before the cast to pixels.
uint32_t* RowOf(SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                       static_cast<ptrdiff_t>(y) * s->pitch);
}

#if KESTRUN_AVX2
// Blends four pixels widened to 16 bits a channel. The largest product, 255 * 255 = 65,025, still
// fits a lane.
__attribute__((target("avx2"))) inline __m256i Blend16Avx2(__m256i s16, __m256i d16) {
    const __m256i ff = _mm256_set1_epi16(0xFF);
    const __m256i alphaLane = _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    // Copies the alpha, lane 3 of each pixel, over that pixel's four lanes.
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m256i sm = _mm256_srli_epi16(_mm256_mullo_epi16(s16, _mm256_or_si256(a, alphaLane)), 8);
    // For a value up to 255, the exclusive or with 0xFF is 255 minus it.
    const __m256i dm = _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_xor_si256(a, ff)), 8);
    return _mm256_add_epi16(sm, dm);
}

__attribute__((target("avx2"))) inline __m256i Blend8Avx2(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i sa = _mm256_and_si256(s, amask);
    const __m256i clear = _mm256_cmpeq_epi32(sa, zero), solid = _mm256_cmpeq_epi32(sa, amask);
    // Unpacking and packing both work within each 128-bit half, so the pixels come back in their
    // first order.
    __m256i out =
        _mm256_packus_epi16(Blend16Avx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                            Blend16Avx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
    // The shift by 8 divides by 256, so a solid 255 would come out as 254. Solid pixels therefore
    // take the source as it is, and clear ones below keep the target.
    out = _mm256_blendv_epi8(out, s, solid);
    return _mm256_blendv_epi8(out, d, clear);
}

// Eight pixels at a time where the processor can, the last few under a mask
// (sprite edges and text are short spans); the same sums as below.
__attribute__((target("avx2"))) int BlendSpanAvx2(uint32_t* dst, const uint32_t* src, int n, int step) {
    const __m256i one = _mm256_set1_epi32(static_cast<int>(src[0]));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = step ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)) : one;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Blend8Avx2(s, d));
    }
    if (i < n) {
        const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
        // With three pixels left, lanes 0 to 2 are on. Masked loads and stores leave the others
        // alone, so nothing past the span is read or written.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
        auto* d32 = reinterpret_cast<int*>(dst + i);
        const __m256i s = step ? _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask) : one;
        const __m256i d = _mm256_maskload_epi32(d32, mask);
        _mm256_maskstore_epi32(d32, mask, Blend8Avx2(s, d));
        // Reporting all n as done leaves the loops in BlendSpan nothing to do.
        i = n;
    }
    return i;
}
// The AVX2 code is built in whatever the target processor, so it may run only where this test
// succeeds.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// n pixels of src over dst; `step` 0 repeats src[0] (one colour).
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, int step = 1) {
    // Counts the pixels already done as the work passes from the widest loop to the narrowest. An
    // n of zero or less writes nothing.
    int i = 0;
#if KESTRUN_AVX2
    if (kHasAvx2) i = BlendSpanAvx2(dst, src, n, step);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i ff = _mm_set1_epi16(0xFF);
    // The alpha channel is scaled by 255 where the colours are scaled by alpha.
    const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m128i one = _mm_set1_epi32(static_cast<int>(src[0]));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)) : one;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sa = _mm_and_si128(s, amask);
        const __m128i clear = _mm_cmpeq_epi32(sa, zero), solid = _mm_cmpeq_epi32(sa, amask);
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
            const __m128i sm = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a, alphaLane)), 8);
            const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a, ff)), 8);
            return _mm_add_epi16(sm, dm);
        };
        __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                       half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // SSE2 has no blend instruction, so the choice between solid, clear and mixed pixels is
        // made with and, and-not and or.
        out = _mm_or_si128(_mm_and_si128(solid, s), _mm_andnot_si128(solid, out));
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i)
        dst[i] = BlendPixel(src[step ? i : 0], dst[i]);
}

// A row copied into the frame. Long ones bypass the cache: the frame is written
// once and read by the display, and the cache is better kept for what is still
// to be blended.
bool CopyRow(uint32_t* dst, const uint32_t* src, int n) {
#if defined(__SSE2__)
    // With 100 pixels and a target 8 bytes past a 16-byte boundary, 2 go singly, 96 in six blocks
    // of 16, and the last 2 by memcpy.
    if (n >= 64) {
        int i = 0;
        // Streaming stores need a target aligned to 16 bytes, which takes at most three single
        // pixels.
        for (; (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i)
            dst[i] = src[i];
        for (; i + 16 <= n; i += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(src + i) + 1024, _MM_HINT_T0);
            const auto* s = reinterpret_cast<const __m128i*>(src + i);
            auto* d = reinterpret_cast<__m128i*>(dst + i);
            const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1), c = _mm_loadu_si128(s + 2),
                          e = _mm_loadu_si128(s + 3);
            _mm_stream_si128(d, a);
            _mm_stream_si128(d + 1, b);
            _mm_stream_si128(d + 2, c);
            _mm_stream_si128(d + 3, e);
        }
        std::memcpy(dst + i, src + i, static_cast<size_t>(n - i) * 4);
        // Tells draw that streaming stores were used and a fence is due.
        return true;
    }
#endif
    std::memcpy(dst, src, static_cast<size_t>(n) * 4);
    return false;
}

} // namespace

// The reference for the vector blends. Source 200 at alpha 128 over 100 gives (25,600 >> 8) +
// (12,700 >> 8) = 100 + 49 = 149.
uint32_t BlendPixel(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        // The alpha channel is not multiplied by itself: 128 over 255 gives 127 + 126 = 253.
        const uint32_t scale = shift == 24 ? 255 : a;
        out |= (((s * scale) >> 8) + ((d * (255 - a)) >> 8)) << shift;
    }
    return out;
}

// Takes over the surface, which must not be null: the size methods and draw read it without a
// test.
SoftImage::SoftImage(SDL_Surface* pixels) : pixels_(pixels) {}

SoftImage::~SoftImage() {
    SDL_FreeSurface(pixels_);
}

int SoftImage::width() const {
    return pixels_->w;
}
int SoftImage::height() const {
    return pixels_->h;
}
size_t SoftImage::bytes() const {
    return static_cast<size_t>(pixels_->pitch) * static_cast<size_t>(pixels_->h);
}

// Fills spans_ row after row and rowStart_ with height + 1 offsets, so the spans of row y run from
// rowStart_[y] up to rowStart_[y + 1]. Reads alpha from the top byte, so the pixels have to be
// ARGB8888, as draw checks first.
void SoftImage::findSpans() {
    const int w = pixels_->w;
    std::vector<Span> row;
    std::vector<std::pair<int, int>> kinds; // (start, kind)
    rowStart_.assign(1, 0);
    for (int y = 0; y < pixels_->h; ++y) {
        const uint32_t* p = RowOf(pixels_, y);
        // Stretches of one kind: 0 clear, 1 partly see-through, 2 solid.
        row.clear();
        kinds.clear();
        for (int x = 0; x < w; ++x) {
            const uint32_t a = p[x] >> 24;
            const int kind = a == 0 ? 0 : a == 255 ? 2 : 1;
            if (kinds.empty() || kinds.back().second != kind) kinds.emplace_back(x, kind);
        }
        for (size_t i = 0; i < kinds.size(); ++i) {
            const int from = kinds[i].first, to = i + 1 < kinds.size() ? kinds[i + 1].first : w;
            int kind = kinds[i].second;
            // In a row of 20 clear, 3 partly clear, 5 solid and 12 clear pixels, the first 20 are
            // skipped and the rest become one blended span of 20.
            if (kind != 1 && to - from < kMinSpan) kind = 1;
            if (kind == 0) continue;
            const bool solid = kind == 2;
            // A skipped clear stretch leaves a gap, so spans on either side of it are not joined.
            if (!row.empty() && !row.back().solid && !solid && row.back().x + row.back().n == from)
                row.back().n += to - from;
            else
                row.push_back({from, to - from, solid});
        }
        spans_.insert(spans_.end(), row.begin(), row.end());
        rowStart_.push_back(static_cast<uint32_t>(spans_.size()));
    }
}

void SoftImage::draw(SDL_Surface* dst, const SDL_Rect& clip, int x, int y, const SDL_Rect* src, bool blend,
                     uint8_t alpha) {
    if (!dst) return; // a window without a surface (minimised to nothing)
    // Blending needs ARGB8888 over a matching frame; a plain copy needs equal formats, because the
    // bytes are moved unchanged.
    const bool fast = alpha == 255 && !SDL_MUSTLOCK(dst) &&
                      (blend ? pixels_->format->format == SDL_PIXELFORMAT_ARGB8888 && RgbLike(dst)
                             : pixels_->format->format == dst->format->format);
    if (!fast) {
        // What SDL's software renderer does with such a copy.
        SDL_SetSurfaceBlendMode(pixels_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetSurfaceAlphaMod(pixels_, alpha);
        SDL_Rect kept;
        SDL_GetClipRect(dst, &kept);
        SDL_SetClipRect(dst, &clip);
        SDL_Rect to{x, y, 0, 0};
        SDL_BlitSurface(pixels_, src, dst, &to);
        SDL_SetClipRect(dst, &kept);
        return;
    }
    // The source part within the picture, then the destination within the clip.
    SDL_Rect s = src ? *src : SDL_Rect{0, 0, pixels_->w, pixels_->h};
    // What is cut off the source moves the target too: s.x = -5 with width 20 becomes width 15,
    // drawn 5 further right.
    if (s.x < 0) s.w += s.x, x -= s.x, s.x = 0;
    if (s.y < 0) s.h += s.y, y -= s.y, s.y = 0;
    s.w = std::min(s.w, pixels_->w - s.x);
    s.h = std::min(s.h, pixels_->h - s.y);
    const int x0 = std::max({x, clip.x, 0}), x1 = std::min({x + s.w, clip.x + clip.w, dst->w});
    const int y0 = std::max({y, clip.y, 0}), y1 = std::min({y + s.h, clip.y + clip.h, dst->h});
    if (x0 >= x1 || y0 >= y1) return;
    // Turns the clipped target columns back into source columns: a picture at x = -10 cut at 0
    // starts from its column 10.
    const int sx0 = s.x + x0 - x, sx1 = sx0 + x1 - x0;
    if (!blend) {
        [[maybe_unused]] bool streamed = false; // only the SSE2 build streams
        for (int row = y0; row < y1; ++row)
            streamed |= CopyRow(RowOf(dst, row) + x0, RowOf(pixels_, s.y + row - y) + sx0, x1 - x0);
#if defined(__SSE2__)
        // Streaming stores are weakly ordered; one fence after the last row puts them ahead of
        // whatever is written next.
        if (streamed) _mm_sfence();
#endif
        return;
    }
    // Empty means not worked out yet: findSpans leaves at least one offset, even for a picture
    // without rows.
    if (rowStart_.empty()) findSpans();
    for (int row = y0; row < y1; ++row) {
        const int sy = s.y + row - y;
        const uint32_t* from = RowOf(pixels_, sy);
        // Shifted so that one index serves both rows: to[a] is the target of from[a].
        uint32_t* to = RowOf(dst, row) + (x0 - sx0);
        for (uint32_t i = rowStart_[static_cast<size_t>(sy)]; i < rowStart_[static_cast<size_t>(sy) + 1];
             ++i) {
            const Span& sp = spans_[i];
            // Spans cover the whole picture row, so each is cut to the visible columns.
            const int a = std::max(sp.x, sx0), b = std::min(sp.x + sp.n, sx1);
            if (a >= b) continue;
            if (sp.solid)
                std::memcpy(to + a, from + a, static_cast<size_t>(b - a) * 4);
            else
                BlendSpan(to + a, from + a, b - a);
        }
    }
}

void BlendFill(SDL_Surface* dst, const SDL_Rect& clip, const SDL_Rect& r, uint8_t red, uint8_t green,
               uint8_t blue, uint8_t alpha) {
    if (!dst || alpha == 0) return;
    const uint32_t argb = (uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    if (!RgbLike(dst) || SDL_MUSTLOCK(dst)) {
        // For other targets SDL stretches a single pixel of the colour over the rectangle and
        // converts the format itself.
        SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!one) return;
        *static_cast<uint32_t*>(one->pixels) = argb;
        SDL_Rect kept;
        SDL_GetClipRect(dst, &kept);
        SDL_SetClipRect(dst, &clip);
        // A copy, because SDL writes the clipped rectangle back into it.
        SDL_Rect to = r;
        SDL_SetSurfaceBlendMode(one, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(one, nullptr, dst, &to);
        SDL_SetClipRect(dst, &kept);
        SDL_FreeSurface(one);
        return;
    }
    // An empty overlap needs no test: no rows run, or BlendSpan gets a count of zero or less and
    // writes nothing.
    const int x0 = std::max({r.x, clip.x, 0}), x1 = std::min({r.x + r.w, clip.x + clip.w, dst->w});
    const int y0 = std::max({r.y, clip.y, 0}), y1 = std::min({r.y + r.h, clip.y + clip.h, dst->h});
    for (int row = y0; row < y1; ++row)
        BlendSpan(RowOf(dst, row) + x0, &argb, x1 - x0, 0);
}

} // namespace engine

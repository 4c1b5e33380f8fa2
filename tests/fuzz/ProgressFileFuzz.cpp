// Any bytes: the decoder returns a record or an error inside the input, and a
// record it accepts survives a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/ProgressFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const game::DecodeResult r = game::DecodePlayerData(std::span(data, size));
    if (!r.ok()) {
        if (r.error().message.empty() || r.error().offset > size) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> again = game::EncodePlayerData(r.value());
    const game::DecodeResult back = game::DecodePlayerData(again);
    if (!back.ok() || !(back.value() == r.value())) std::abort();
    if (game::EncodePlayerData(back.value()) != again) std::abort();
    return 0;
}

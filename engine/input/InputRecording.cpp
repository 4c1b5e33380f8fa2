/*
 * Writes a run's input as JSON lines and plays it back, both through Input's frame hook. The
 * recorder's hook reads the merged frame and writes a line when events came in or held state
 * changed; the playback's hook overwrites the frame with what the file holds for that frame
 * number. Both sides count from 1 at the first frame after attach, so both must be attached at the
 * same point of a run for the numbers to line up. Opening comes before attaching: frames recorded
 * earlier are lost, and playback would have nothing to look up.
 */
#include "engine/input/InputRecording.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
// Events as short arrays: ["d"|"m"|"u", pointer, x, y] for pointers, ["k", key] for keys.
const char* const kKinds[] = {"d", "m", "u", "k"};

// The keys "t" and "a" are written on each line even when nothing is held, because FromJson
// requires them; only "e" may be missing. Touch phases are not kept.
Json ToJson(uint64_t frame, const Input::Frame& f) {
    Json j = {{"f", frame}};
    if (!f.events.empty()) {
        Json e = Json::array();
        for (const InputEvent& k : f.events) {
            if (k.kind == InputEvent::Kind::Nav)
                e.push_back({"k", static_cast<int>(k.key)});
            else
                e.push_back({kKinds[static_cast<int>(k.kind)], k.pointer, k.position.x, k.position.y});
        }
        j["e"] = e;
    }
    Json t = Json::array();
    for (const Touch& k : f.touches)
        t.push_back({k.fingerId, k.position.x, k.position.y});
    j["t"] = t;
    j["a"] = {f.acceleration.x, f.acceleration.y, f.acceleration.z};
    return j;
}

// What one frame may hold is capped as live input is, while reading: a
// crafted file cannot make a frame slow or the replay large.
Input::Frame FromJson(const Json& j) {
    Input::Frame f;
    if (j.contains("e")) {
        for (const Json& e : j.at("e")) {
            if (f.events.size() >= static_cast<size_t>(Input::kMaxEventsPerFrame)) break;
            std::string kind = e.at(0).get<std::string>();
            InputEvent ev;
            if (kind == "k") {
                int key = e.at(1).get<int>();
                // Checked before the cast, because Input::nav uses the key as a shift count. Count
                // itself is refused too.
                if (key < 0 || key >= static_cast<int>(NavKey::Count))
                    throw std::out_of_range("no key " + std::to_string(key));
                ev.key = static_cast<NavKey>(key);
            } else {
                // The search leaves out the last entry, "k", which was handled above, so reaching
                // that end means an unknown kind.
                auto at = std::find(std::begin(kKinds), std::end(kKinds) - 1, kind);
                if (at == std::end(kKinds) - 1) throw std::out_of_range("no event kind '" + kind + "'");
                // The place in kKinds is the enum's value: "m" is at index 1, which is Kind::Move.
                // The list and the enum must keep the same order.
                ev.kind = static_cast<InputEvent::Kind>(at - std::begin(kKinds));
                ev.pointer = e.at(1).get<int>();
                ev.position = {e.at(2).get<float>(), e.at(3).get<float>()};
            }
            f.events.push_back(ev);
        }
    }
    // A missing "t" or "a" throws here, and open() turns that into a malformed replay message.
    for (const Json& t : j.at("t")) {
        if (f.touches.size() >= static_cast<size_t>(Input::kMaxTouches)) break;
        f.touches.push_back(
            {t.at(0).get<int>(), {t.at(1).get<float>(), t.at(2).get<float>()}, TouchPhase::Began});
    }
    const Json& a = j.at("a");
    f.acceleration = {a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
    return f;
}
} // namespace

bool InputRecorder::open(const std::filesystem::path& path, Json header, std::string* why) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        if (why) *why = "cannot write " + path.string();
        return false;
    }
    // These two overwrite what the caller's header had under the same names, since CheckHeader
    // decides by them.
    header["format"] = format_;
    header["version"] = kReplayFormatVersion;
    out_ << header.dump() << "\n";
    return true;
}

void InputRecorder::attach(Input& input) {
    // The hook holds this pointer, so the recorder must stay alive and in place for as long as
    // Input keeps the hook.
    input.setFrameHook([this](Input::Frame& f) {
        ++frame_;
        // Held state is written when it changes; events always.
        bool same = !first_ && f.events.empty() &&
                    Input::Frame{{}, f.touches, f.acceleration} ==
                        Input::Frame{{}, last_.touches, last_.acceleration};
        if (!same) {
            if (out_) out_ << ToJson(frame_, f).dump() << "\n";
            // A touch held still from frame 5 to 9 gives one line, for frame 5; if it is lifted in
            // frame 10 the next line is that one.
            last_ = f;
            first_ = false;
        }
    });
}

void InputRecorder::close() {
    if (out_.is_open()) {
        // Quiet frames at the end of a run leave no line, so the total is written here. The open
        // check lets the destructor follow an explicit close without a second end line.
        out_ << Json({{"end", frame_}}).dump() << "\n";
        out_.close();
    }
}

namespace {
bool CheckHeader(const std::string& format, const std::string& line, Json& header, std::string& why) {
    try {
        header = Json::parse(line);
    } catch (const std::exception& e) {
        why = std::string("malformed replay: ") + e.what();
        return false;
    }
    if (!header.is_object() || header.value("format", "") != format) {
        why = "not a replay file";
        return false;
    }
    if (!header.contains("version") || !header["version"].is_number_integer()) {
        why = "the replay has no format version";
        return false;
    }
    long long v = header["version"].get<long long>();
    if (v != kReplayFormatVersion) {
        why = "replay format version " + std::to_string(v) + " is not supported (this game plays version " +
              std::to_string(kReplayFormatVersion) + ")";
        return false;
    }
    return true;
}
} // namespace

bool InputPlayback::ReadHeader(const std::string& format, const std::filesystem::path& path, Json& header,
                               std::string* why) {
    std::ifstream in(path);
    std::string line, m;
    if (!in)
        m = "cannot open the file";
    else if (!std::getline(in, line))
        m = "the file is empty";
    else if (CheckHeader(format, line, header, m))
        return true;
    if (why) *why = path.string() + ": " + m;
    return false;
}

bool InputPlayback::open(const std::filesystem::path& path, std::string* why) {
    std::ifstream in(path);
    auto fail = [&](const std::string& m) {
        if (why) *why = path.string() + ": " + m;
        return false;
    };
    if (!in) return fail("cannot open the file");
    std::string line, m;
    if (!std::getline(in, line)) return fail("the file is empty");
    if (!CheckHeader(format_, line, header_, m)) return fail(m);
    try {
        int n = 1;
        while (std::getline(in, line)) {
            ++n;
            if (line.empty()) continue;
            Json j = Json::parse(line);
            if (j.contains("end")) {
                lastFrame_ = j["end"].get<uint64_t>();
                continue;
            }
            uint64_t f = j.at("f").get<uint64_t>();
            // A later line for the same frame replaces the earlier one.
            changes_[f] = FromJson(j);
            // Without an end line the last frame that has a line counts as the end.
            lastFrame_ = std::max(lastFrame_, f);
        }
    } catch (const std::exception& e) {
        return fail(std::string("malformed replay: ") + e.what());
    }
    return true;
}

void InputPlayback::attach(Input& input) {
    input.setFrameHook([this](Input::Frame& f) {
        ++frame_;
        auto it = changes_.find(frame_);
        if (it != changes_.end()) {
            f = it->second;
            current_ = it->second;
            current_.events.clear(); // events happen once; held state stays
        } else {
            // With lines for frames 1 and 40, frames 2 to 39 get the touches and tilt of frame 1
            // without its events. Before the first line this is an empty frame.
            f = current_;
        }
    });
}

} // namespace engine

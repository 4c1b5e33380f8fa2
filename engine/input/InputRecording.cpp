#include "engine/input/InputRecording.h"

#include <cstring>

namespace engine {

namespace {
Json ToJson(uint64_t frame, const Input::Frame& f) {
    Json j = {{"f", frame}};
    Json t = Json::array();
    for (const Touch& k : f.touches)
        t.push_back({k.fingerId, k.position.x, k.position.y});
    j["t"] = t;
    j["a"] = {f.acceleration.x, f.acceleration.y, f.acceleration.z};
    j["p"] = {f.pointerDown, f.pointer.x, f.pointer.y};
    j["n"] = f.nav;
    return j;
}

Input::Frame FromJson(const Json& j) {
    Input::Frame f;
    for (const Json& t : j.at("t"))
        f.touches.push_back(
            {t.at(0).get<int>(), {t.at(1).get<float>(), t.at(2).get<float>()}, TouchPhase::Began});
    const Json& a = j.at("a");
    f.acceleration = {a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
    const Json& p = j.at("p");
    f.pointerDown = p.at(0).get<bool>();
    f.pointer = {p.at(1).get<float>(), p.at(2).get<float>()};
    f.nav = j.at("n").get<uint8_t>();
    return f;
}
} // namespace

bool InputRecorder::open(const std::filesystem::path& path, Json header, std::string* why) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        if (why) *why = "cannot write " + path.string();
        return false;
    }
    header["format"] = "kestrun-replay";
    header["version"] = kReplayFormatVersion;
    out_ << header.dump() << "\n";
    return true;
}

void InputRecorder::attach(Input& input) {
    input.setFrameHook([this](Input::Frame& f) {
        ++frame_;
        if (first_ || !(f == last_)) {
            if (out_) out_ << ToJson(frame_, f).dump() << "\n";
            last_ = f;
            first_ = false;
        }
    });
}

void InputRecorder::close() {
    if (out_.is_open()) {
        out_ << Json({{"end", frame_}}).dump() << "\n";
        out_.close();
    }
}

bool InputPlayback::open(const std::filesystem::path& path, std::string* why) {
    std::ifstream in(path);
    auto fail = [&](const std::string& m) {
        if (why) *why = path.string() + ": " + m;
        return false;
    };
    if (!in) return fail("cannot open the file");
    std::string line;
    if (!std::getline(in, line)) return fail("the file is empty");
    try {
        header_ = Json::parse(line);
        if (!header_.is_object() || header_.value("format", "") != "kestrun-replay")
            return fail("not a replay file");
        if (!header_.contains("version") || !header_["version"].is_number_integer())
            return fail("the replay has no format version");
        int v = header_["version"].get<int>();
        if (v != kReplayFormatVersion)
            return fail("replay format version " + std::to_string(v) +
                        " is not supported (this game plays version " + std::to_string(kReplayFormatVersion) +
                        ")");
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
            changes_[f] = FromJson(j);
            lastFrame_ = std::max(lastFrame_, f);
        }
    } catch (const Json::exception& e) {
        return fail(std::string("malformed replay: ") + e.what());
    }
    return true;
}

void InputPlayback::attach(Input& input) {
    input.setFrameHook([this](Input::Frame& f) {
        ++frame_;
        auto it = changes_.find(frame_);
        if (it != changes_.end()) current_ = it->second;
        f = current_;
    });
}

} // namespace engine

// The trace: a JSON Lines record of what happens, one object a line, each with "frame" and "event".
//
// The host opens it with --trace; tests capture it in memory. Writing is cheap when neither is on:
// callers check enabled() before building their fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class Trace {
public:
    using Json = nlohmann::ordered_json;

    static Trace& get();

    // Opens (truncates) a file; false with a message if it cannot be written.
    bool open(const std::string& path);
    void close();
    // Test hook: events are appended to `events` (null stops capturing).
    void capture(std::vector<Json>* events) { capture_ = events; }

    // The host's frame timing (--frame-times): events are also appended to `events`, whoever else
    // captures or writes them (null stops it).
    void observe(std::vector<Json>* events) { observe_ = events; }

    bool enabled() const { return file_ != nullptr || capture_ != nullptr || observe_ != nullptr; }
    void setFrame(std::int64_t frame) { frame_ = frame; }
    std::int64_t frame() const { return frame_; }

    // Writes {"frame":F,"event":event, ...fields}. `fields` must be an object (or null).
    void emit(const std::string& event, const Json& fields = Json::object());

private:
    std::FILE* file_ = nullptr;
    std::vector<Json>* capture_ = nullptr;
    std::vector<Json>* observe_ = nullptr;
    std::int64_t frame_ = 0;
};

}  // namespace eng

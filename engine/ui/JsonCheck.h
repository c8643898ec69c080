// Strict reading of our JSON asset files (layouts, scene files): every field is checked for its
// type and range, and the first problem is reported as one line naming the file and the JSON path
// ("root.children[2].tag: expected integer"). After a failure every further check fails quietly,
// so a reader can check on and bail out at the end of a step.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng::ui {

class JsonCheck {
public:
    using Json = nlohmann::json;

    static constexpr std::size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxJsonDepth = 128;
    static constexpr std::size_t kMaxText = 4096;

    explicit JsonCheck(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    bool ok() const { return ok_; }
    // Reports `path: what` (only the first problem is reported) and returns false.
    bool fail(const std::string& path, const std::string& what);

    // Reads the file through the asset roots; nullopt (reported) when it cannot.
    std::optional<std::string> readText();
    // Reads and parses the file through the asset roots; nullopt (reported) when it cannot.
    std::optional<Json> load();
    // Parses text said to come from the file; nullopt (reported) when it is not acceptable JSON.
    std::optional<Json> parse(std::string_view text);

    // `v` is an object whose keys are all in `allowed` (keys starting with '_' are comments).
    bool object(const Json& v, const std::string& path, std::initializer_list<const char*> allowed);

    // Optional fields keep `out` when absent; required ones fail with "missing".
    bool integer(const Json& obj, const std::string& path, const char* key, int& out, long long lo,
                 long long hi, bool required = false);
    bool number(const Json& obj, const std::string& path, const char* key, float& out, double lo, double hi,
                bool required = false);
    bool boolean(const Json& obj, const std::string& path, const char* key, bool& out, bool required = false);
    bool string(const Json& obj, const std::string& path, const char* key, std::string& out,
                bool required = false, std::size_t maxLength = kMaxText);
    bool color3(const Json& obj, const std::string& path, const char* key, Color3B& out);
    bool color4(const Json& obj, const std::string& path, const char* key, Color4B& out);
    // The array under `key`, or null when absent (check ok() to tell it from a failure).
    const Json* array(const Json& obj, const std::string& path, const char* key, bool required = false);

    // The optional "children" array of node `v` at `path`, each child read into `out` by
    // `read(child, childPath, def)`; false when the array or a child is not acceptable.
    template <class Def, class Read>
    bool children(const Json& v, const std::string& path, std::vector<Def>& out, Read read) {
        const Json* kids = array(v, path, "children");
        if (!ok()) return false;
        if (!kids) return true;
        out.resize(kids->size());
        for (std::size_t i = 0; i < kids->size(); ++i)
            if (!read((*kids)[i], index(join(path, "children"), i), out[i])) return false;
        return true;
    }

    static std::string join(const std::string& path, const char* key) {
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string index(const std::string& path, std::size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }

private:
    const Json* field(const Json& obj, const std::string& path, const char* key, bool required);
    bool colorArray(const Json& obj, const std::string& path, const char* key, std::uint8_t* out,
                    std::size_t n);

    std::string file_;
    bool ok_ = true;
};

}  // namespace eng::ui

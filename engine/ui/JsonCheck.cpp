/*
 * Reads and checks JSON while keeping one sticky failure flag per file. Text is size-checked and
 * parsed, then the typed readers fetch values through field() and test type and range before
 * writing the result. The first failure is logged and clears ok_, after which field() and object()
 * refuse further work. A reader returns true for an absent optional value, so callers learn about
 * failures from the result or from ok().
 */
#include "engine/ui/JsonCheck.h"

#include <cmath>
#include <cstring>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"

namespace eng::ui {

bool JsonCheck::fail(const std::string& path, const std::string& what) {
    // Later problems are dropped, as they may only follow from the first. The constant false
    // result lets a check end with "return fail(...)".
    if (ok_) log::problem(file_, path.empty() ? what : path + ": " + what);
    ok_ = false;
    return false;
}

std::optional<std::string> JsonCheck::readText() {
    std::string error;
    std::optional<std::string> text = FileSystem::get().readText(file_, &error);
    if (!text) fail("", error);
    return text;
}

std::optional<JsonCheck::Json> JsonCheck::load() {
    std::optional<std::string> text = readText();
    if (!text) return std::nullopt;
    return parse(*text);
}

std::optional<JsonCheck::Json> JsonCheck::parse(std::string_view text) {
    // Tested before parsing, so an oversized text costs no parsing work. The limit is 4u << 20 =
    // 4194304 bytes, and a text of exactly that size still passes.
    if (text.size() > kMaxFileBytes) {
        fail("", "file too large (over " + std::to_string(kMaxFileBytes) + " bytes)");
        return std::nullopt;
    }
    std::string why;
    std::optional<Json> doc = json::parse(text, kMaxJsonDepth, &why);
    if (!doc) fail("", why);
    return doc;
}

bool JsonCheck::object(const Json& v, const std::string& path, std::initializer_list<const char*> allowed) {
    if (!ok_) return false;
    if (!v.is_object()) return fail(path, "expected object");
    for (const auto& [key, value] : v.items()) {
        // Keys such as "_note" are skipped whatever their value. The empty test protects key[0];
        // an empty key is then compared with the allowed names like others.
        if (!key.empty() && key[0] == '_') continue;
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) return fail(join(path, key.c_str()), "unknown key");
    }
    return true;
}

// Returns null in three cases: an earlier failure, an absent optional key, and an absent required
// key, which is reported here. Callers therefore return ok_ on null, which is true only for the
// absent optional key. The pointer refers into obj, so it is valid only while that document lives
// unchanged.
const JsonCheck::Json* JsonCheck::field(const Json& obj, const std::string& path, const char* key,
                                        bool required) {
    if (!ok_) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) fail(join(path, key), "missing");
        return nullptr;
    }
    return &*it;
}

bool JsonCheck::integer(const Json& obj, const std::string& path, const char* key, int& out, long long lo,
                        long long hi, bool required) {
    const Json* v = field(obj, path, key, required);
    if (!v) return ok_;
    // A number written as 5.0 is stored as floating point and is refused here, even though its
    // value is whole.
    if (!v->is_number_integer()) return fail(join(path, key), "expected integer");
    long long n = 0;
    if (v->is_number_unsigned()) {
        auto u = v->get<unsigned long long>();
        // Large unsigned values would turn negative in the cast, so those above hi become hi + 1
        // and fail the range test: with hi = 255, 18446744073709551615 becomes 256. This needs hi
        // to be non-negative and below the largest long long.
        n = u > static_cast<unsigned long long>(hi) ? hi + 1 : static_cast<long long>(u);
    } else {
        n = v->get<long long>();
    }
    if (n < lo || n > hi)
        return fail(join(path, key), "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    // Does not lose anything as long as the caller's lo and hi lie within the range of int.
    out = static_cast<int>(n);
    return true;
}

bool JsonCheck::number(const Json& obj, const std::string& path, const char* key, float& out, double lo,
                       double hi, bool required) {
    const Json* v = field(obj, path, key, required);
    if (!v) return ok_;
    if (!v->is_number()) return fail(join(path, key), "expected number");
    const double d = v->get<double>();
    // The range is tested on the double, before it is narrowed to float.
    if (!std::isfinite(d) || d < lo || d > hi) {
        auto fmt = [](double x) {
            std::string s = std::to_string(x);
            // Shortens the limits for the message: "100.000000" becomes "100." and then "100",
            // while "0.500000" becomes "0.5".
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        return fail(join(path, key), "out of range " + fmt(lo) + ".." + fmt(hi));
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonCheck::boolean(const Json& obj, const std::string& path, const char* key, bool& out, bool required) {
    const Json* v = field(obj, path, key, required);
    if (!v) return ok_;
    if (!v->is_boolean()) return fail(join(path, key), "expected boolean");
    out = v->get<bool>();
    return true;
}

bool JsonCheck::string(const Json& obj, const std::string& path, const char* key, std::string& out,
                       bool required, std::size_t maxLength) {
    const Json* v = field(obj, path, key, required);
    if (!v) return ok_;
    if (!v->is_string()) return fail(join(path, key), "expected string");
    const auto& s = v->get_ref<const std::string&>();
    // The length counts bytes, not characters, so accented UTF-8 text reaches the limit sooner.
    if (s.size() > maxLength)
        return fail(join(path, key), "longer than " + std::to_string(maxLength) + " bytes");
    // Only a required string must have content; an optional empty one is accepted and overwrites
    // out.
    if (required && s.empty()) return fail(join(path, key), "empty");
    out = s;
    return true;
}

bool JsonCheck::colorArray(const Json& obj, const std::string& path, const char* key, std::uint8_t* out,
                           std::size_t n) {
    const Json* v = field(obj, path, key, false);
    if (!v) return ok_;
    const std::string what =
        "expected [" + std::string(n == 3 ? "r,g,b" : "r,g,b,a") + "] of integers 0..255";
    if (!v->is_array() || v->size() != n) return fail(join(path, key), what);
    for (std::size_t i = 0; i < n; ++i) {
        const Json& c = (*v)[i];
        // Unsigned values too large for long long come out negative and are caught by the lower
        // bound.
        if (!c.is_number_integer() || c.get<long long>() < 0 || c.get<long long>() > 255)
            return fail(join(path, key), what);
        out[i] = static_cast<std::uint8_t>(c.get<long long>());
    }
    return true;
}

bool JsonCheck::color3(const Json& obj, const std::string& path, const char* key, Color3B& out) {
    // Works on a copy because colorArray may write some channels before a later one fails; out
    // then keeps its old colour. With the key absent, the copy still holds out's channels and
    // writing it back changes nothing.
    std::uint8_t c[3] = {out.r, out.g, out.b};
    if (!colorArray(obj, path, key, c, 3)) return false;
    out = {c[0], c[1], c[2]};
    return true;
}

bool JsonCheck::color4(const Json& obj, const std::string& path, const char* key, Color4B& out) {
    std::uint8_t c[4] = {out.r, out.g, out.b, out.a};
    if (!colorArray(obj, path, key, c, 4)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

const JsonCheck::Json* JsonCheck::array(const Json& obj, const std::string& path, const char* key,
                                        bool required) {
    const Json* v = field(obj, path, key, required);
    if (!v) return nullptr;
    if (!v->is_array()) {
        fail(join(path, key), "expected array");
        return nullptr;
    }
    return v;
}

}  // namespace eng::ui

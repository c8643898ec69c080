/*
 * Parses the XML text of a sprite-frame list into a FrameList, checking syntax and values but not
 * the image. parseFrameList runs one AtlasReader, whose read() goes through the metadata first,
 * since the format found there decides which keys readFrame looks up, and then through the frames.
 * readDict turns each <dict> into key and node pairs, and Scanner takes apart the bracketed number
 * strings. Failures travel up as false or nullopt with a message, and a partly filled list is
 * never handed out.
 */
#include "engine/formats/plist/FrameList.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <unordered_set>

#include "engine/base/Chars.h"

namespace eng {

namespace {

constexpr std::size_t kMaxFrames = 1 << 16;

// Cuts long text so that a bad value cannot swamp the message: of 60 bytes, the first 48 are
// shown, followed by dots.
std::string quote(std::string_view s) {
    constexpr std::size_t kMax = 48;
    return "'" + (s.size() > kMax ? std::string(s.substr(0, kMax)) + "..." : std::string(s)) + "'";
}

// ---- "{x,y}" and "{{x,y},{w,h}}" ------------------------------------------------------------------

class Scanner {
public:
    // Keeps a view, not a copy, so the text must outlive the scanner. Calls consume from the
    // front, and a failed pair() may already have consumed part of it; the parsers give up at the
    // first failure rather than try another form.
    explicit Scanner(std::string_view s) : s_(s) {}
    bool symbol(char c) {
        skipSpace();
        if (s_.empty() || s_.front() != c) return false;
        s_.remove_prefix(1);
        return true;
    }
    bool number(float& out) {
        skipSpace();
        // from_chars takes no '+', nor do the packers write one.
        auto [end, ec] = fromChars(s_.data(), s_.data() + s_.size(), out);
        // Values that are not finite are refused here, so later range comparisons never meet a
        // NaN.
        if (ec != std::errc() || !std::isfinite(out)) return false;
        // Drops just the characters of the number: from "12,5}" it reads 12 and leaves ",5}" for
        // the next symbol().
        s_.remove_prefix(static_cast<std::size_t>(end - s_.data()));
        return true;
    }
    bool pair(float& a, float& b) {
        return symbol('{') && number(a) && symbol(',') && number(b) && symbol('}');
    }
    bool atEnd() {
        skipSpace();
        return s_.empty();
    }

private:
    void skipSpace() {
        while (!s_.empty() &&
               (s_.front() == ' ' || s_.front() == '\t' || s_.front() == '\n' || s_.front() == '\r'))
            s_.remove_prefix(1);
    }
    std::string_view s_;
};

// Accepts spaces between the parts, so "{ 3, -4 }" gives 3 and -4. The atEnd test refuses trailing
// text, as in "{1,2}x".
std::optional<Vec2> parsePair(std::string_view text) {
    Scanner s(text);
    Vec2 v;
    if (!s.pair(v.x, v.y) || !s.atEnd()) return std::nullopt;
    return v;
}

std::optional<Rect> parseRect(std::string_view text) {
    Scanner s(text);
    Rect r;
    // Evaluated left to right, each call consuming its part: "{{2,3},{10,20}}" yields origin 2,3
    // and size 10,20.
    if (!s.symbol('{') || !s.pair(r.origin.x, r.origin.y) || !s.symbol(',') ||
        !s.pair(r.size.width, r.size.height) || !s.symbol('}') || !s.atEnd())
        return std::nullopt;
    return r;
}

// ---- property-list dictionaries --------------------------------------------------------------------

// The key/value pairs of a <dict>, in file order.
struct Dict {
    // Nodes are handles into the pugixml document, so a Dict is usable only while that document
    // lives. Duplicate keys are kept, and find() returns the first.
    std::vector<std::pair<std::string, pugi::xml_node>> entries;
    pugi::xml_node find(std::string_view key) const {
        for (const auto& [k, v] : entries)
            if (k == key) return v;
        // An empty node tests as false, which is how callers recognise a missing key.
        return {};
    }
};

bool isElement(pugi::xml_node n) {
    return n.type() == pugi::node_element;
}

// Errors are worded to follow a subject that the caller puts in front, such as "'frames' " or "the
// top level ".
std::optional<Dict> readDict(pugi::xml_node node, std::string& error) {
    // An empty node has an empty name, so a <plist> with no child element fails here as well.
    if (std::strcmp(node.name(), "dict") != 0) {
        error = "is not a <dict>";
        return std::nullopt;
    }
    Dict dict;
    // Keys and values are siblings in one flat run, so each round takes two elements: the key,
    // then the next element after it.
    for (pugi::xml_node key = node.first_child(); key; key = key.next_sibling()) {
        if (!isElement(key)) continue;
        if (std::strcmp(key.name(), "key") != 0) {
            error = std::string("has <") + key.name() + "> where a <key> should be";
            return std::nullopt;
        }
        pugi::xml_node value = key.next_sibling();
        while (value && !isElement(value)) value = value.next_sibling();
        if (!value) {
            error = "has no value after key " + quote(key.text().get());
            return std::nullopt;
        }
        dict.entries.emplace_back(key.text().get(), value);
        // Moves on to the value, so the loop's own step goes to the next key instead of taking the
        // value for one.
        key = value;
    }
    return dict;
}

// The key names of one layout. Layout 1 has no rotation.
struct Keys {
    const char* rect;
    const char* offset;
    const char* rotated;
    const char* sourceSize;
};
// Layouts 1 and 2 share these names; readFrame ignores the rotated key for layout 1.
constexpr Keys kKeys12 = {"frame", "offset", "rotated", "sourceSize"};
constexpr Keys kKeys3 = {"textureRect", "spriteOffset", "textureRotated", "spriteSourceSize"};

// Meant for a single document: call read() once, and take() only if it returned true, since take()
// moves the list out.
class AtlasReader {
public:
    bool read(std::string_view xml);
    const std::string& error() const { return error_; }
    FrameList take() { return std::move(list_); }

private:
    // Returns false so that a caller can record the message and leave in one statement.
    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }
    bool readFrame(const std::string& name, pugi::xml_node node, int format);

    std::string error_;
    FrameList list_;
};

bool AtlasReader::read(std::string_view xml) {
    pugi::xml_document doc;
    // load_buffer parses its own copy and leaves the caller's text untouched. The nodes die with
    // `doc` on return, so everything kept in list_ is copied out as strings and numbers.
    pugi::xml_parse_result r =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) return fail("XML error at byte " + std::to_string(r.offset) + ": " + r.description());
    pugi::xml_node plist = doc.document_element();
    if (std::strcmp(plist.name(), "plist") != 0) return fail("the root element is not <plist>");
    pugi::xml_node top = plist.find_child(isElement);
    std::string why;
    auto root = readDict(top, why);
    if (!root) return fail("the top level " + why);

    // A reference into the result, so from_chars below writes straight to it. Without metadata or
    // without a format, the default of 2 stays.
    int& format = list_.format;
    if (pugi::xml_node meta = root->find("metadata")) {
        auto metadata = readDict(meta, why);
        if (!metadata) return fail("'metadata' " + why);
        if (pugi::xml_node f = metadata->find("format")) {
            if (std::strcmp(f.name(), "integer") != 0) return fail("metadata 'format' is not an <integer>");
            std::string_view text = f.text().get();
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), format);
            // Testing `end` refuses text with anything after the digits, such as "3x".
            if (ec != std::errc() || end != text.data() + text.size() || format < 1 || format > 3)
                return fail("metadata 'format' " + quote(text) + " is not 1, 2 or 3");
        }
        if (pugi::xml_node t = metadata->find("textureFileName")) {
            if (std::strcmp(t.name(), "string") != 0)
                return fail("metadata 'textureFileName' is not a <string>");
            list_.textureFile = t.text().get();
        }
    }

    pugi::xml_node framesNode = root->find("frames");
    if (!framesNode) return fail("no 'frames' dictionary");
    auto frames = readDict(framesNode, why);
    if (!frames) return fail("'frames' " + why);
    if (frames->entries.empty()) return fail("'frames' is empty");
    if (frames->entries.size() > kMaxFrames)
        return fail("more than " + std::to_string(kMaxFrames) + " frames");

    // Names and aliases of all frames share one set, so an alias may not repeat another frame's
    // name, nor its own frame's.
    std::unordered_set<std::string> names;
    for (const auto& [name, node] : frames->entries) {
        if (!readFrame(name, node, format)) return false;
        // readFrame has just appended the frame, so back() is the one called `name`.
        std::vector<std::string> all = list_.frames.back().aliases;
        all.push_back(name);
        for (const std::string& n : all)
            if (!names.insert(n).second) return fail("frame name " + quote(n) + " appears twice");
    }
    return true;
}

bool AtlasReader::readFrame(const std::string& name, pugi::xml_node node, int format) {
    const std::string where = "frame " + quote(name) + ": ";
    if (name.empty()) return fail("a frame has an empty name");
    std::string why;
    auto dict = readDict(node, why);
    if (!dict) return fail(where + why);
    const Keys& keys = format == 3 ? kKeys3 : kKeys12;

    // Returns true for a missing optional key and leaves `out` alone, so callers look the key up
    // again to tell missing from empty.
    auto stringOf = [&](const char* key, bool required, std::string& out) {
        pugi::xml_node v = dict->find(key);
        if (!v) return required ? fail(where + "no '" + key + "'") : true;
        if (std::strcmp(v.name(), "string") != 0) return fail(where + "'" + key + "' is not a <string>");
        out = v.text().get();
        return true;
    };

    FrameDef def;
    def.name = name;
    if (!stringOf(keys.rect, true, def.rectText)) return false;
    auto rect = parseRect(def.rectText);
    if (!rect)
        return fail(where + "'" + keys.rect + "' " + quote(def.rectText) + " is not like {{x,y},{w,h}}");
    // A corner at 0,0 is fine, but a width or height of 0 is not. The upper limits depend on the
    // image and are not checked here.
    if (rect->origin.x < 0 || rect->origin.y < 0 || rect->size.width <= 0 || rect->size.height <= 0)
        return fail(where + "'" + keys.rect + "' " + quote(def.rectText) +
                    " has a negative corner or no area");
    def.rect = *rect;

    std::string text;
    if (!stringOf(keys.offset, false, text)) return false;
    // A missing offset keeps the default, while a present but empty string goes to parsePair and
    // fails.
    if (dict->find(keys.offset)) {
        auto offset = parsePair(text);
        if (!offset) return fail(where + "'" + keys.offset + "' " + quote(text) + " is not like {x,y}");
        def.offset = *offset;
    }

    text.clear();
    if (!stringOf(keys.sourceSize, false, text)) return false;
    if (dict->find(keys.sourceSize)) {
        auto size = parsePair(text);
        if (!size || size->x <= 0 || size->y <= 0)
            return fail(where + "'" + keys.sourceSize + "' " + quote(text) + " is not a size like {w,h}");
        def.original = Size(size->x, size->y);
    } else {
        // Uses the size as written, which for a rotated frame is the size before the turn.
        def.original = def.rect.size;
    }

    if (format >= 2) {
        if (pugi::xml_node r = dict->find(keys.rotated)) {
            // Property lists write booleans as element names, so the name is compared and not any
            // text.
            if (std::strcmp(r.name(), "true") == 0)
                def.rotated = true;
            else if (std::strcmp(r.name(), "false") != 0)
                return fail(where + "'" + keys.rotated + "' is not <true/> or <false/>");
        }
    }

    if (format == 3) {
        if (pugi::xml_node a = dict->find("aliases")) {
            if (std::strcmp(a.name(), "array") != 0) return fail(where + "'aliases' is not an <array>");
            for (pugi::xml_node alias : a.children()) {
                if (!isElement(alias)) continue;
                // text().get() gives an empty string for an element without text, so testing its
                // first character catches empty aliases.
                if (std::strcmp(alias.name(), "string") != 0 || !*alias.text().get())
                    return fail(where + "an alias is not a non-empty <string>");
                def.aliases.emplace_back(alias.text().get());
            }
        }
    }
    // Appended only after every check has passed, which is what lets read() rely on back().
    list_.frames.push_back(std::move(def));
    return true;
}

}  // namespace

std::optional<FrameList> parseFrameList(std::string_view xml, std::string& error) {
    AtlasReader reader;
    if (!reader.read(xml)) {
        error = reader.error();
        return std::nullopt;
    }
    return reader.take();
}

}  // namespace eng

// Text nodes. Every label shows a string and can be given a new one; the kinds differ in where the
// glyphs come from:
//   LabelAtlas   — an image strip of equal cells; character c is cell (c − start character).
//   LabelBMFont  — a bitmap font in the AngelCode BMFont text format (.fnt plus page images).
//   LabelTTF     — a system font by name ("Arial"), resolved through fontconfig, rendered by SDL_ttf.
// A label's content size is the size of its text; its anchor point is the centre by default. A
// label lays out its glyphs (or renders its text) when its text changes, not when it is given the
// text it already shows nor when it is drawn.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace eng {

class Label : public Node {
public:
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
    const char* kind() const override { return "Label"; }
    // How many times the label has laid out (or rendered) its text so far (tests, benchmarks).
    int layoutCount() const { return layouts_; }
    void describe(nlohmann::ordered_json& out) const override;  // adds "text"

protected:
    int layouts_ = 0;
};

}  // namespace eng

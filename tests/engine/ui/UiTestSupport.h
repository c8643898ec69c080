// Fixtures shared by the UI tests: an engine with small images and a bitmap font in the assets.
#pragma once

#include <string>

#include "tests/support/TestSupport.h"

namespace uitest {

class UiTest : public test::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `json` as publish/<name> and returns the asset path.
    std::string layoutFile(const std::string& json, const std::string& name = "publish/t.json") const;
    // Touches at design points through the director.
    void press(float x, float y, int id = 1);
    void move(float x, float y, int id = 1);
    void release(float x, float y, int id = 1);
};

// img/a.png 40×20, img/b.png 10×10, img/strip.png 100×16 (ten 10×16 cells), fonts/f.fnt ('0', '1').
constexpr const char* kFont = "fonts/f.fnt";

}  // namespace uitest

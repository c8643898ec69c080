/*
 * Damages a known good layout and a known good scene file in hundreds of ways and checks that
 * every load ends in a quiet success or a single problem line. Each test first loads the unbroken
 * text, then passes it to everyVariant with a small loader that only tells null from non-null, so
 * one loop serves both readers.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/ui/LayoutReader.h"
#include "engine/ui/SceneReader.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

constexpr const char* kLayout = R"({"version":1,"designWidth":540,"designHeight":960,"root":{"type":"Panel",
  "children":[{"type":"Button","tag":3,"normal":"img/a.png","title":"01","titleFont":"fonts/f.fnt"},
              {"type":"TextBMFont","tag":4,"font":"fonts/f.fnt","text":"10"},
              {"type":"TextAtlas","tag":5,"image":"img/strip.png","cellWidth":10,"cellHeight":16,"startChar":"0"},
              {"type":"LoadingBar","tag":6,"image":"img/a.png","percent":50,"color":[1,2,3]}]}})";

constexpr const char* kScene = R"({"version":1,"root":{"children":[
  {"tag":1,"x":3,"components":[{"type":"Layout","file":"publish/Ui_ok.json"}]},
  {"tag":2,"components":[{"type":"Sprite","image":"img/b.png"},
                         {"type":"TextBMFont","name":"t","font":"fonts/f.fnt","text":"1"}]}]}})";

class MalformedInput : public uitest::UiTest {
protected:
    // Loads every variant of `good`: each prefix, then random byte changes (fixed seed). Each load
    // either succeeds quietly or fails with exactly one line.
    template <class Load>
    void everyVariant(const std::string& good, const std::string& file, Load load) {
        std::vector<std::string> variants;
        // Cut points are 0, 3, 6 and so on below the full length, so the empty file is tried and
        // the complete text is not.
        for (std::size_t n = 0; n < good.size(); n += 3) variants.push_back(good.substr(0, n));
        // The standard fixes the output of mt19937 for a given seed, so a failing variant comes
        // back on the next run.
        std::mt19937 rng(1234);
        const std::string alphabet = "{}[]\",:0123456789-.eE truefalsnl\\x";
        for (int i = 0; i < 400; ++i) {
            std::string v = good;
            // The three positions may coincide and a byte may be replaced by itself, so a changed
            // text can still be valid; that is why success is accepted too.
            for (int k = 0; k < 3; ++k) v[rng() % v.size()] = alphabet[rng() % alphabet.size()];
            variants.push_back(v);
        }
        for (const std::string& v : variants) {
            layoutFile(v, file);
            // Dropped before each load, so that the count below belongs to this variant alone.
            problems.clear();
            const bool loaded = load(file);
            if (loaded)
                EXPECT_TRUE(problems.empty()) << v;
            else
                EXPECT_EQ(problems.size(), 1u) << v;
        }
    }
};

TEST_F(MalformedInput, LayoutVariantsNeverCrashAndReportOnce) {
    layoutFile(kLayout);
    ASSERT_NE(eng::ui::loadLayout("publish/t.json"), nullptr);
    everyVariant(kLayout, "publish/t.json",
                 [](const std::string& f) { return eng::ui::loadLayout(f) != nullptr; });
}

TEST_F(MalformedInput, SceneVariantsNeverCrashAndReportOnce) {
    // The scene names this layout, so it has to be there before even the unbroken scene can load.
    layoutFile(kLayout, "publish/Ui_ok.json");
    layoutFile(kScene, "publish/s.json");
    ASSERT_NE(eng::ui::loadSceneFile("publish/s.json"), nullptr);
    everyVariant(kScene, "publish/s.json",
                 [](const std::string& f) { return eng::ui::loadSceneFile(f) != nullptr; });
}

}  // namespace

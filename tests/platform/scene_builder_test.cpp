/*
 * Feeds small JSON layouts to SceneBuilder and inspects the elements it makes or the error it
 * returns. The cases cover values of the wrong kind or range, hex colours, and includes read from
 * files the test writes to a temporary folder. Failures come back as a Status, so each test checks
 * that before it looks up elements in the scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/scene_builder.hpp"
#include "platform/scene/scene.hpp"

namespace caseroll {
namespace {

// A layout written wrong never stops the game with an exception: a value of the wrong kind
// keeps its default, and a component that is not an object is refused with a message.
TEST(SceneBuilder, ReadsWrongValuesAsDefaultsAndRefusesComponentsThatAreNotObjects) {
    // builds separates the two kinds of mistake: a bad value inside a component is replaced by its
    // default, while a component that is itself text or a list fails the build.
    const struct {
        const char* layout;
        bool builds;
    } cases[] = {
        {R"({"name":"A","image":{"color":"#1but3344"}})", true},
        {R"({"name":"A","image":{"color":"#+f-f 1"}})", true},
        {R"({"name":"A","label":{"color":["red",0,0]}})", true},
        {R"({"name":"A","scale":["x",1,1]})", true},
        {R"({"name":"A","grid":"Y"})", false},
        {R"({"name":"A","image":[1,2]})", false},
    };
    // No controllers are registered, as these layouts name none.
    const ControllerFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Scene scene;
        SceneBuilder builder(scene, factory, "");
        const Status st = builder.build(nlohmann::json::parse(c.layout), scene.root());
        ASSERT_EQ(st.ok(), c.builds) << (st.ok() ? "" : st.error());
        if (!c.builds) {
            // The message names the element, so the mistake can be found in a large layout.
            EXPECT_NE(st.error().find("of 'A' must be an object"), std::string::npos) << st.error();
            continue;
        }
        const Element& a = *scene.findByName("A");
        // Each layout has an image, a label or neither, so the colour is taken from whichever
        // exists. The scale case has neither and compares the default with itself.
        EXPECT_EQ(a.image ? a.image->color : a.label ? a.label->color : Color{}, Color{});
        // The unreadable first number of the scale falls back to 1, not to 0, which would collapse
        // the element.
        EXPECT_EQ(a.scale().x, 1);
    }
}

// 1.6e124 and -3000000000 do not fit a 32-bit int, and converting such a double is undefined in
// C++, so they must be caught first and the defaults 0 and 1 stay. 2.0 is written as a fraction
// but is whole and in range, so it is read as 2.
TEST(SceneBuilder, AWholeNumberOutOfRangeKeepsItsDefault) {
    const ControllerFactory factory;
    Scene scene;
    SceneBuilder builder(scene, factory, "");
    ASSERT_TRUE(builder
                    .build(nlohmann::json::parse(R"({"name":"A","children":[
                        {"name":"In","input":{"maxLength":1.6e124}},
                        {"name":"Grid","grid":{"columns":-3000000000}},
                        {"name":"Pick","dropdown":{"value":2.0}}]})"),
                           scene.root())
                    .ok());
    EXPECT_EQ(scene.findByName("In")->input->maxLength, 0);
    EXPECT_EQ(scene.findByName("Grid")->grid->columns, 1);
    EXPECT_EQ(scene.findByName("Pick")->dropdown->value, 2);
}

// Each pair of hex digits is divided by 255: 33 is 51, giving 0.2, and 80 is 128, giving about
// 0.5. Six digits leave alpha at 1, and letters may be of either case.
TEST(SceneBuilder, ReadsHexColoursWithAndWithoutAlpha) {
    const ControllerFactory factory;
    Scene scene;
    SceneBuilder builder(scene, factory, "");
    ASSERT_TRUE(builder
                    .build(nlohmann::json::parse(
                               R"({"name":"A","image":{"color":"#ff0033"},
                                   "label":{"color":"#00FF0080"}})"),
                           scene.root())
                    .ok());
    const Element& a = *scene.findByName("A");
    EXPECT_EQ(a.image->color, (Color{1, 0, 0.2f, 1}));
    EXPECT_EQ(a.label->color, (Color{0, 1, 0, 128 / 255.0f}));
}

// One included element serves several: the keys beside the include replace its own, its
// children come along, and a file that includes itself is refused instead of recursing.
TEST(SceneBuilder, KeysBesideAnIncludeReplaceTheIncludedElementsOwn) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "include_keys";
    fs::create_directories(dir);
    const auto write = [&](const char* file, const char* text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // builder reads it.
        std::ofstream(dir / file) << text;
    };
    write("face.json", R"({"name":"face","template":true,"button":{"op":"A.press"},
                           "children":[{"name":"picture"},{"name":"caption"}]})");
    write("faces.json", R"([{"name":"x"},{"name":"y"}])");
    write("self.json", R"({"include":"self.json","name":"again"})");
    const ControllerFactory factory;
    Scene scene;
    // Included file names are looked up in this folder.
    SceneBuilder builder(scene, factory, dir.string());
    // The first include replaces the name and the button and keeps the rest; the second brings no
    // keys, so it shows the file's element untouched by the first one's changes.
    ASSERT_TRUE(builder
                    .build(nlohmann::json::parse(R"({"name":"list","children":[
                        {"include":"face.json","name":"one","button":{"op":"B.pick"}},
                        {"include":"face.json"}]})"),
                           scene.root())
                    .ok());
    const Element& list = *scene.findByName("list");
    ASSERT_EQ(list.children().size(), 2u);
    const Element& one = *list.children()[0];
    const Element& face = *list.children()[1];
    EXPECT_EQ(one.name(), "one");
    EXPECT_EQ(one.button->op, "B.pick");
    EXPECT_EQ(face.name(), "face");
    EXPECT_EQ(face.button->op, "A.press");
    // The template flag and both children come from the file in either case, since no key beside
    // the include names them.
    for (const Element* e : {&one, &face}) {
        EXPECT_TRUE(e->isTemplate());
        ASSERT_EQ(e->children().size(), 2u);
        EXPECT_EQ(e->children()[1]->name(), "caption");
    }

    // A name beside the include has no single element to apply to when the file holds a list of
    // two, so the build is refused.
    const Status list2 = builder.build(
        nlohmann::json::parse(R"({"include":"faces.json","name":"z"})"), scene.root());
    ASSERT_FALSE(list2.ok());
    EXPECT_NE(list2.error().find("must hold one element"), std::string::npos) << list2.error();
    // The depth of nesting is bounded, so a file that includes itself ends in an error before the
    // stack runs out.
    const Status self =
        builder.build(nlohmann::json::parse(R"({"include":"self.json"})"), scene.root());
    ASSERT_FALSE(self.ok());
    EXPECT_NE(self.error().find("nests too deep"), std::string::npos) << self.error();
}

}  // namespace
}  // namespace caseroll

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/scene_builder.hpp"
#include "platform/scene/scene.hpp"

namespace caseroll {
namespace {

// A layout written wrong never stops the game with an exception: a value of the wrong kind
// keeps its default, and a component that is not an object is refused with a message.
TEST(SceneBuilder, ReadsWrongValuesAsDefaultsAndRefusesComponentsThatAreNotObjects) {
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
    const ControllerFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Scene scene;
        SceneBuilder builder(scene, factory, "");
        const Status st = builder.build(nlohmann::json::parse(c.layout), scene.root());
        ASSERT_EQ(st.ok(), c.builds) << (st.ok() ? "" : st.error());
        if (!c.builds) {
            EXPECT_NE(st.error().find("of 'A' must be an object"), std::string::npos) << st.error();
            continue;
        }
        const Element& a = *scene.findByName("A");
        EXPECT_EQ(a.image ? a.image->color : a.label ? a.label->color : Color{}, Color{});
        EXPECT_EQ(a.scale().x, 1);
    }
}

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

}  // namespace
}  // namespace caseroll

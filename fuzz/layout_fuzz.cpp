// The layout loader: the input is a layout file in a layout folder that also holds a small part
// to include. Any file is either refused with a message or built into a scene that can be laid
// out.
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/runtime/controller.hpp"
#include "platform/runtime/scene_builder.hpp"
#include "platform/scene/scene.hpp"
#include "support/scratch_dir.hpp"

using namespace caseroll;

namespace {

class Probe final : public ControllerOf<Probe> {
public:
    std::string_view className() const override { return "Probe"; }
};

struct Folder {
    fuzz::ScratchDir dir;
    ControllerFactory factory;

    Folder() {
        factory.add<Probe>("Probe");
        std::ofstream(dir.path() / "part.json")
            << R"({"name":"Part","rect":{"fill":true},"children":[{"name":"Inner"}]})";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    {
        std::ofstream out(folder.dir.path() / "input.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Scene scene;
    SceneBuilder builder(scene, folder.factory, folder.dir.path().string());
    if (builder.buildFile("input.json", scene.root())) scene.updateLayout();
    return 0;
}

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/controller.hpp"
#include "platform/util/result.hpp"

namespace caseroll {

class Scene;
class Element;

// Makes controllers by their class name as the scene data names them.
class ControllerFactory {
public:
    using Make = std::function<std::unique_ptr<Controller>()>;
    void add(std::string name, Make make) { makers_[std::move(name)] = std::move(make); }
    template <typename T>
    void add(std::string name) {
        add(std::move(name), [] { return std::make_unique<T>(); });
    }
    std::unique_ptr<Controller> make(const std::string& name) const {
        auto it = makers_.find(name);
        return it == makers_.end() ? nullptr : it->second();
    }

private:
    std::map<std::string, Make> makers_;
};

// Builds scene elements from layout data (see data/README.md). Controllers are created here
// and woken later by the Game, once the whole tree exists.
class SceneBuilder {
public:
    SceneBuilder(Scene& scene, const ControllerFactory& factory, std::string layoutDir)
        : scene_(scene), factory_(factory), dir_(std::move(layoutDir)) {}

    // Reads layoutDir/file and appends its element tree under parent.
    Status buildFile(const std::string& file, Element& parent);
    Status build(const nlohmann::json& node, Element& parent, int depth = 0);

private:
    Status buildNodes(const nlohmann::json& nodes, Element& parent, int depth);

    Scene& scene_;
    const ControllerFactory& factory_;
    std::string dir_;
};

Result<nlohmann::json> readJsonFile(const std::string& path);

}  // namespace caseroll

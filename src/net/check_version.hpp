#pragma once

#include "platform/runtime/controller.hpp"
#include "platform/runtime/game_event.hpp"

namespace caseroll {

// A self-contained version check: fetches a plain version text from an address of its own,
// compares it with its own version text and raises one of two events. Addresses, version text
// and listeners are settings of the layout.
class CheckVersion final : public ControllerOf<CheckVersion> {
public:
    std::string_view className() const override { return "CheckVersion"; }
    void declare(Binder& b) override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;
    std::optional<Routine> makeRoutine(std::string_view name) override;

    void QuitApplication();
    void Store();

private:
    Routine GetVersionControl();

    std::string URLVersionControl;
    std::string URLStore;
    std::string CURRENT_VERSION = "0.1f";
    GameEvent onVersionUpdated;
    GameEvent onVersionOutdated;
};

}  // namespace caseroll

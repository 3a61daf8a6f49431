#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The record screen: the connection-error panel with its Reconnect, the progress indicator and
// the choice between two devices' records. The record sync does the work; this screen shows
// what it says and hosts its routines.
class DBManager final : public ControllerOf<DBManager> {
public:
    std::string_view className() const override { return "DBManager"; }
    void declare(Binder& b) override;
    void awake() override;
    bool invoke(std::string_view op, std::string_view arg) override;
    std::optional<Routine> makeRoutine(std::string_view name) override;

    void Aut();
    void Reconnect();
    void KeepMine();
    void KeepTheirs();

    ElementRef errorpan, progressbar;
    // The error panel's line saying why and when the last attempt failed, so a Reconnect that
    // fails again visibly changes it.
    ElementRef errorreason;
    ElementRef conflictpan, conflicttext, conflictmine, conflicttheirs, conflictkept, keepminetext,
        keeptheirstext;
};

}  // namespace caseroll

#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The backend client: registers the account, fetches its record, posts every save and offers
// the reconnect behind the connection-error panel.
class DBManager final : public ControllerOf<DBManager> {
public:
    std::string_view className() const override { return "DBManager"; }
    void declare(Binder& b) override;
    void awake() override;
    bool invoke(std::string_view op, std::string_view arg) override;
    std::optional<Routine> makeRoutine(std::string_view name) override;

    void Aut();
    // Posts the record under "SaveData". At most one post is in flight: saves made meanwhile
    // wait, and only the newest record is sent when the post ends.
    void BUTTONFOR();
    void Reconnect();
    // True once the fetch for the signed-in account has been applied; no save is posted before.
    bool accountLoaded() const { return accountLoaded_; }

    ElementRef errorpan, progressbar;

private:
    Routine RegisterUser();
    Routine GetUser();
    Routine SetCoin();
    std::string url(const char* path) const;
    std::vector<std::pair<std::string, std::string>> authHeaders() const;

    bool accountLoaded_ = false;
    bool postInFlight_ = false;
    bool postWaiting_ = false;
    long long revision_ = 0;
};

}  // namespace caseroll

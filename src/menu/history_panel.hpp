#pragma once

#include <array>
#include <memory>

#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"

namespace caseroll {

// The History panel of the profile: the player's openings, purchases, contracts and sales as
// the server holds them, newest first and paged, with the statistics the server computes.
class HistoryPanel final : public ControllerOf<HistoryPanel> {
public:
    static constexpr std::size_t kRows = 10;
    static constexpr std::size_t kStatLines = 5;
    static constexpr std::size_t kRarityLines = 3;

    std::string_view className() const override { return "HistoryPanel"; }
    void declare(Binder& b) override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void Show();
    void Close();
    void Next();
    void Prev();

    int page = 0;
    long long total = 0;

    ElementRef historypan, historyblock, historypage, historyprev, historynext;
    std::array<ElementRef, kRows> rows;
    std::array<ElementRef, kStatLines> stats;
    std::array<ElementRef, kRarityLines> rarities;

private:
    void fetch();
    void showPage(const std::string& body);
    void showStats(const std::string& body);
    Headers auth() const;

    std::shared_ptr<HttpRequest> pageReq_, statsReq_;
    // The panel waits a moment for queued actions to reach the server before it asks.
    bool wantFetch_ = false;
    float waited_ = 0;
};

}  // namespace caseroll

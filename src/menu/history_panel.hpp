#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"

namespace caseroll {

// The History panel of the profile: the player's openings, purchases, contracts and sales as
// the server holds them, newest first and paged, with the statistics the server computes. Each
// opening and contract says whether it can be checked; once its server seed is revealed, Verify
// recomputes its draw here, in the game, and says whether it gives the item recorded. The seeds
// row shows the commitment, the player's own seed and the next nonce, and lets the player set
// a seed or ask for new seeds (which reveals the old server seed).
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
    void Verify(std::size_t row);
    void SetSeed();
    void Rotate();

    int page = 0;
    long long total = 0;

    ElementRef historypan, historyblock, historypage, historyprev, historynext;
    ElementRef historycheck, historyseeds, historyseedfield;
    std::array<ElementRef, kRows> rows, marks, verifies;
    std::array<ElementRef, kStatLines> stats;
    std::array<ElementRef, kRarityLines> rarities;

private:
    // What a shown row needs for its check.
    struct RowDraw {
        std::string kind, sprite, column, clientSeed, seedHash, serverSeed, revealedClientSeed;
        int caseNumber = -1;
        std::uint64_t nonce = 0;
    };

    void fetch();
    void fetchSeeds();
    void showSeeds(const nlohmann::json& state);
    void seedsChanged(const HttpRequest& answer);
    void showMark(std::size_t row, std::string_view key, Color colour);
    void changeSeeds(std::string_view path, const std::string& body);
    // A line under the list: what Verify found, or what became of a change of seeds.
    void say(const std::string& line, Color colour);
    void showPage(const std::string& body);
    void showStats(const std::string& body);
    Headers auth() const;

    std::shared_ptr<HttpRequest> pageReq_, statsReq_, seedsReq_, changeReq_;
    std::array<std::optional<RowDraw>, kRows> draws_;
    // The panel waits a moment for queued actions to reach the server before it asks.
    bool wantFetch_ = false;
    float waited_ = 0;
};

}  // namespace caseroll

/*
 * Fetches the player's history, statistics and seed state from the backend and fills the panel
 * with them, ten rows to a page. Show clears the panel and raises a flag; update waits for the
 * recorder's queue before fetch sends its requests, then polls the request handles and passes
 * finished answers on for display. showPage keeps the draw data of checkable rows in draws_, which
 * Verify later feeds to a local recomputation. SetSeed and Rotate share changeSeeds, whose
 * successful answer refreshes both the seeds row and the current page.
 */
#include "menu/history_panel.hpp"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "net/endpoints.hpp"
#include "net/history_recorder.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/fair_check.hpp"
#include "rules/item_value.hpp"
#include "rules/rarity.hpp"
#include "rules/roll_seed.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

using nlohmann::json;

// Bounds the wait in update: past it the page is requested even with actions still queued, so a
// queue that does not drain cannot keep the list blank.
constexpr float kLongestWait = 3;

// A missing key or a value that is not an integer, such as 1.5 or a quoted 12, reads as 0 instead
// of throwing.
long long number(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

// Empty stands for both missing and not a string; callers rely on this, for instance to tell that
// a server seed is not revealed yet.
std::string textOf(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string caseName(const Game& g, long long number) {
    for (const auto& c : g.data().cases)
        if (c.number == number) return c.name;
    // A case the game data does not list is shown by its number.
    return std::to_string(number);
}

std::string rarityLabel(Game& game, const std::string& type) {
    const RarityClass* r = rarityOf(type);
    // A rarity without a class keeps the server's own word, untranslated.
    return r ? caption(game, r->filterLabel) : type;
}

std::string signedCoins(long long v) {
    // Only gains need a sign added, since to_string already writes the minus: 250 gives +250, -250
    // stays -250 and 0 stays 0.
    return (v > 0 ? "+" : "") + std::to_string(v);
}

constexpr Color kGreen{0.45f, 0.9f, 0.5f, 1}, kGrey{0.63f, 0.66f, 0.8f, 1},
    kAmber{1, 0.82f, 0.4f, 1}, kRed{1, 0.42f, 0.42f, 1};

void showColoured(const ElementRef& label, const std::string& line, Color colour) {
    label.setText(line);
    // The colour is set on the label itself, so an element that is absent or has no label is
    // skipped.
    if (Element* e = label.get(); e && e->label) e->label->color = colour;
}

}  // namespace

void HistoryPanel::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"historypan", &historypan},
                              {"historyblock", &historyblock},
                              {"historypage", &historypage},
                              {"historyprev", &historyprev},
                              {"historynext", &historynext}})
        b.ref(field, *ref);
    for (auto [field, ref] : {std::pair{"historycheck", &historycheck},
                              {"historyseeds", &historyseeds},
                              {"historyseedfield", &historyseedfield}})
        b.ref(field, *ref);
    // Element names are numbered from 0, so the rows run from historyrow0 to historyrow9 and the
    // index matches the one Verify takes.
    for (std::size_t i = 0; i < kRows; ++i) {
        b.ref("historyrow" + std::to_string(i), rows[i]);
        b.ref("historymark" + std::to_string(i), marks[i]);
        b.ref("historyverify" + std::to_string(i), verifies[i]);
    }
    for (std::size_t i = 0; i < kStatLines; ++i) b.ref("historystat" + std::to_string(i), stats[i]);
    for (std::size_t i = 0; i < kRarityLines; ++i)
        b.ref("historyrarity" + std::to_string(i), rarities[i]);
}

void HistoryPanel::start() {
    historypan.hide();
    historyblock.hide();
    Game& g = game();
    const std::pair<const char*, std::string_view> captions[] = {
        {"historybuttext", msg::HistoryButton}, {"historytitle", msg::HistoryButton},
        {"historyprevtext", msg::HistoryPrev},  {"historynexttext", msg::HistoryNext},
        {"historyclosetext", msg::BtnClose},    {"historyseedsettext", msg::FairSetSeed},
        {"historyrotatetext", msg::FairRotate}};
    // These captions are found by scene name and written once, in the language current at start; a
    // name the scene does not have is skipped.
    for (const auto& [name, key] : captions)
        if (Element* e = g.scene().findByName(name); e && e->label) e->label->text = text(g, key);
    for (std::size_t i = 0; i < kRows; ++i)
        if (Element* e = g.scene().findByName("historyverifytext" + std::to_string(i));
            e && e->label)
            e->label->text = text(g, msg::FairVerify);
}

Headers HistoryPanel::auth() const {
    // Built anew for each request, so it carries the session token of that moment.
    return {{"Authorization", "Bearer " + game().gameServices().sessionToken()}};
}

void HistoryPanel::Show() {
    page = 0;
    // The answers arrive later, so the texts and draws of the last visit are cleared first;
    // otherwise old rows would stand there, and could be verified, until the new page came.
    for (const auto& r : rows) r.setText("");
    for (const auto& s : stats) s.setText("");
    for (const auto& r : rarities) r.setText("");
    for (std::size_t i = 0; i < kRows; ++i) {
        marks[i].setText("");
        verifies[i].hide();
        draws_[i].reset();
    }
    historycheck.setText("");
    historyseeds.setText("");
    historypage.setText("");
    historyprev.hide();
    historynext.hide();
    historyblock.show();
    historypan.show();
    // Without a session the first row says so and neither the history nor the seeds are requested.
    if (game().gameServices().sessionToken().empty()) {
        rows[0].setText(text(game(), msg::HistoryOffline));
        return;
    }
    // Only the page and statistics wait for queued actions; the seeds request below goes out at
    // once.
    wantFetch_ = true;
    waited_ = 0;
    fetchSeeds();
}

void HistoryPanel::Close() {
    historypan.hide();
    historyblock.hide();
    // Clearing the flag cancels a fetch that Show scheduled but update has not sent yet. Dropping
    // the handles keeps later answers from being written into the closed panel.
    wantFetch_ = false;
    pageReq_.reset();
    statsReq_.reset();
    seedsReq_.reset();
    changeReq_.reset();
}

void HistoryPanel::Next() {
    // page counts from 0. With 25 entries, page 1 may advance because 20 is below 25, while page 2
    // may not because 30 is past the end.
    if ((page + 1) * static_cast<long long>(kRows) >= total) return;
    ++page;
    fetch();
}

void HistoryPanel::Prev() {
    if (page == 0) return;
    --page;
    fetch();
}

void HistoryPanel::fetch() {
    Game& g = game();
    const std::string& backend = g.data().settings.backend;
    const std::string query =
        encodeForm({{"offset", std::to_string(page * static_cast<long long>(kRows))},
                    {"limit", std::to_string(kRows)}});
    // The offset is in entries, so page 2 asks from entry 20. Assigning the handle drops an
    // earlier page request, so after quick presses only the last page asked for is shown.
    pageReq_ = g.http().get(endpoint::url(backend, endpoint::History) + "?" + query, auth(),
                            RequestLimits::page());
    // The statistics request carries no offset, so turning to later pages does not repeat it;
    // returning to page 0 does.
    if (page == 0)
        statsReq_ = g.http().get(endpoint::url(backend, endpoint::HistoryStats), auth(),
                                 RequestLimits::page());
}

void HistoryPanel::update() {
    if (wantFetch_) {
        const HistoryRecorder* rec = game().controller<HistoryRecorder>();
        waited_ += game().time().delta();
        // An empty queue is not enough while a post is still running, because that action may not
        // be in the server's history yet. Without a recorder there is nothing to wait for.
        if (!rec || (rec->queued() == 0 && !rec->posting()) || waited_ >= kLongestWait) {
            wantFetch_ = false;
            fetch();
        }
    }
    if (statsReq_ && statsReq_->done) {
        // A failed request leaves the statistics lines as they are, without a message.
        if (statsReq_->ok()) showStats(statsReq_->body);
        statsReq_.reset();
    }
    if (seedsReq_ && seedsReq_->done) {
        // A failed request gives a null value and a malformed body a discarded one, since parse is
        // told not to throw. The one is_object test below rejects both.
        const json s = seedsReq_->ok() && seedsReq_->status == 200
                           ? json::parse(seedsReq_->body, nullptr, false)
                           : json();
        if (s.is_object()) {
            showSeeds(s);
            // The whole commitment, to note down before opening; the seeds row has room for
            // its start only. Verify's verdicts replace it.
            if (historycheck.text().empty())
                say(filledIn(text(game(), msg::FairCommitment),
                             {{"{hash}", textOf(s, "seed_hash")}}),
                    kGrey);
        }
        seedsReq_.reset();
    }
    if (changeReq_ && changeReq_->done) {
        // The answer is copied out before the handle is cleared, and an empty handle is what lets
        // changeSeeds accept the next change.
        const HttpRequest answer = *changeReq_;
        changeReq_.reset();
        seedsChanged(answer);
    }
    if (pageReq_ && pageReq_->done) {
        // On failure only the first row is overwritten; the other rows and the page number stay.
        if (pageReq_->ok())
            showPage(pageReq_->body);
        else
            rows[0].setText(text(game(), msg::HistoryOffline));
        pageReq_.reset();
    }
}

void HistoryPanel::showPage(const std::string& body) {
    Game& g = game();
    const json answer = json::parse(body, nullptr, false);
    // An unreadable answer changes nothing, so the page already shown and its draws stay usable.
    if (!answer.is_object()) return;
    total = number(answer, "total");
    const auto entries = answer.find("entries");
    for (std::size_t i = 0; i < kRows; ++i) {
        // The mark, button and draw are cleared for every row before its entry is looked at, so a
        // sale or purchase cannot inherit the check of the entry shown there before.
        marks[i].setText("");
        verifies[i].hide();
        draws_[i].reset();
        // Rows past the end of the answer are blanked: with 3 entries, rows 3 to 9 become empty.
        // The message for an empty history appears in the first row only, and only when the total
        // is 0.
        if (entries == answer.end() || !entries->is_array() || i >= entries->size() ||
            !(*entries)[i].is_object()) {
            rows[i].setText(i == 0 && total == 0 ? text(g, msg::HistoryEmpty) : "");
            continue;
        }
        const json& e = (*entries)[i];
        const std::string kind = textOf(e, "kind");
        // Only openings and contracts get a mark. The nonce has to be an unsigned number because
        // it is kept as 64 unsigned bits; a negative or fractional one makes the row not
        // verifiable.
        if (kind == "open" || kind == "contract") {
            const auto f = e.find("fair");
            if (f == e.end() || !f->is_object() || !f->contains("nonce") ||
                !(*f)["nonce"].is_number_unsigned()) {
                showMark(i, msg::FairNotVerifiable, kGrey);
            } else {
                RowDraw d;
                d.kind = kind;
                d.sprite = textOf(e, "sprite");
                d.caseNumber = static_cast<int>(number(e, "case"));
                d.nonce = (*f)["nonce"].get<std::uint64_t>();
                d.column = textOf(*f, "column");
                d.clientSeed = textOf(*f, "client_seed");
                d.seedHash = textOf(*f, "seed_hash");
                d.serverSeed = textOf(*f, "server_seed");
                d.revealedClientSeed = textOf(*f, "revealed_client_seed");
                // The draw is kept even before its server seed is revealed, but the Verify button
                // appears only once the seed is there.
                const bool revealed = !d.serverSeed.empty();
                showMark(i, revealed ? msg::FairVerifiable : msg::FairNotRevealed,
                         revealed ? kGreen : kAmber);
                verifies[i].setShown(revealed);
                draws_[i] = std::move(d);
            }
        }
        std::string item = textOf(e, "name");
        if (e.value("stattrack", false)) item += " StatTrack*";
        const std::string rarity = rarityLabel(game(), textOf(e, "rarity"));
        const long long paid = number(e, "paid"), value = number(e, "value");
        // The server's time is in seconds, while the conversion takes milliseconds.
        std::string line = DateTime::fromEpochMilliseconds(number(e, "at") * 1000).toText();
        line = line.substr(0, 16) + "   ";
        // The price is negated to show coins leaving: an opening that cost 100 for an item worth
        // 40 reads -100 / 40, followed by the sale value. A kind that is none of the three named
        // here is written as a sale.
        if (kind == "open")
            line += text(g, msg::HistoryOpen) + caseName(g, number(e, "case")) + ": " + item +
                    " (" + rarity + ")   " + signedCoins(-paid) + " / " + std::to_string(value) +
                    " (" + text(g, msg::SellsFor) + std::to_string(saleValue(value)) + ")";
        else if (kind == "buy")
            line += text(g, msg::HistoryBuy) + item + " (" + rarity + ")   " + signedCoins(-paid);
        else if (kind == "contract")
            line += text(g, msg::HistoryContract) + item + " (" + rarity + ")   " +
                    std::to_string(value) + " (" + text(g, msg::SellsFor) +
                    std::to_string(saleValue(value)) + ")";
        else
            line += text(g, msg::HistorySale) + item + "   " + signedCoins(value);
        rows[i].setText(line);
    }
    // Rounds up, so 25 entries give 34 / 10 = 3 pages. An empty history counts as one page, so the
    // label reads 1 / 1 and not 1 / 0.
    const long long pages = total == 0 ? 1 : (total + kRows - 1) / static_cast<long long>(kRows);
    historypage.setText(text(g, msg::HistoryPage) + std::to_string(page + 1) + " / " +
                        std::to_string(pages));
    historyprev.setShown(page > 0);
    // page counts from 0: on the last of 3 pages it is 2, and 2 + 1 is not below 3, so the next
    // button goes.
    historynext.setShown(page + 1 < pages);
}

void HistoryPanel::showStats(const std::string& body) {
    Game& g = game();
    const json s = json::parse(body, nullptr, false);
    if (!s.is_object()) return;
    std::string perCase;
    if (const auto cases = s.find("cases"); cases != s.end() && cases->is_array())
        for (const auto& c : *cases) {
            if (!c.is_object()) continue;
            // The first case opens the bracket and later ones add a comma, giving a list like (A
            // 3, B 1). With no usable case the text stays empty and the closing bracket is left
            // out too.
            perCase += (perCase.empty() ? "  (" : ", ") + caseName(g, number(c, "case")) + " " +
                       std::to_string(number(c, "openings"));
        }
    if (!perCase.empty()) perCase += ")";
    stats[0].setText(text(g, msg::StatsOpenings) + std::to_string(number(s, "openings")) + perCase);
    // Each figure names what it adds up: where the coins went, what the items got would sell
    // for, and the coins the sales brought against the coins spent.
    const auto split = [&](const char* key) {
        const auto parts = s.find(key);
        // Without a breakdown from the server the line shows its total alone.
        if (parts == s.end() || !parts->is_object()) return std::string();
        return " (" + text(g, msg::StatsCases) + std::to_string(number(*parts, "openings")) + ", " +
               text(g, msg::StatsShop) + std::to_string(number(*parts, "shop")) + ", " +
               text(g, msg::StatsContracts) + std::to_string(number(*parts, "contracts")) + ")";
    };
    stats[1].setText(text(g, msg::StatsSpent) + std::to_string(number(s, "spent")) +
                     split("spent_on"));
    stats[2].setText(text(g, msg::StatsValue) + std::to_string(number(s, "value")) +
                     split("value_from"));
    // The net figure is the server's own; received and spent are printed beside it to explain it,
    // not subtracted here.
    stats[3].setText(text(g, msg::StatsNet) + signedCoins(number(s, "net")) + " (" +
                     text(g, msg::StatsSales) + std::to_string(number(s, "received")) + " - " +
                     text(g, msg::StatsPaid) + std::to_string(number(s, "spent")) + ")");
    // The dash stays when the server names no best item.
    std::string best = "-";
    if (const auto b = s.find("best"); b != s.end() && b->is_object()) {
        const long long value = number(*b, "value");
        best = textOf(*b, "name") + (b->value("stattrack", false) ? " StatTrack*" : "") + " (" +
               std::to_string(value) + ", " + text(g, msg::SellsFor) +
               std::to_string(saleValue(value)) + ")";
    }
    stats[4].setText(text(g, msg::StatsBest) + best);
    const auto list = s.find("rarities");
    for (std::size_t i = 0; i < kRarityLines; ++i) {
        // The lines follow the order of the server's list, and those it does not fill are emptied.
        if (list == s.end() || !list->is_array() || i >= list->size() || !(*list)[i].is_object()) {
            rarities[i].setText("");
            continue;
        }
        const json& r = (*list)[i];
        const auto e = r.find("expected");
        char expected[32];
        // The expected count can be fractional, so it is shown with one decimal: 12.34 becomes
        // 12.3. A missing one shows as 0.0.
        std::snprintf(expected, sizeof expected, "%.1f",
                      e != r.end() && e->is_number() ? e->get<double>() : 0.0);
        rarities[i].setText(rarityLabel(game(), textOf(r, "rarity")) + ": " +
                            std::to_string(number(r, "count")) + text(g, msg::StatsExpected) +
                            expected);
    }
}

void HistoryPanel::showMark(std::size_t row, std::string_view key, Color colour) {
    showColoured(marks[row], text(game(), key), colour);
}

void HistoryPanel::Verify(std::size_t row) {
    // Ignores a row out of range, one without a draw, and one whose server seed is still hidden,
    // as there is nothing to recompute from.
    if (row >= kRows || !draws_[row] || draws_[row]->serverSeed.empty()) return;
    Game& g = game();
    const RowDraw& d = *draws_[row];
    // Works from the data showPage stored for the row, so the check sends no request. The seed
    // hash goes in as well, so that the result can tell whether the revealed seed matches the
    // commitment.
    const auto again = recomputeDraw(g.data(), d.kind, d.caseNumber, d.column, d.serverSeed,
                                     d.seedHash, d.clientSeed, d.nonce);
    std::string_view verdict;
    std::string item;
    if (!again) {
        verdict = msg::FairCheckFailed;
    } else {
        // An item without a name is shown by its sprite, which is also what the comparison below
        // uses.
        item = again->name.empty() ? again->sprite : again->name;
        item += " (" + rarityLabel(g, again->rarity) + ")";
        // The seed the server revealed must be the one it committed to before the draw, and
        // must have served this client seed; only then does the recomputed item count.
        if (!again->commitmentHolds ||
            (!d.revealedClientSeed.empty() && d.revealedClientSeed != d.clientSeed))
            verdict = msg::FairBadCommitment;
        else if (again->sprite == d.sprite)
            verdict = msg::FairSame;
        else
            verdict = msg::FairDiffers;
    }
    // Only a matching item under a valid commitment turns green. A failed recomputation, a broken
    // commitment and a different item all mark the row as a mismatch, and the line under the list
    // tells them apart.
    const bool same = verdict == msg::FairSame;
    say(filledIn(text(g, verdict), {{"{nonce}", std::to_string(d.nonce)}, {"{item}", item}}),
        same ? kGreen : kRed);
    showMark(row, same ? msg::FairChecked : msg::FairMismatch, same ? kGreen : kRed);
}

void HistoryPanel::fetchSeeds() {
    Game& g = game();
    seedsReq_ = g.http().get(endpoint::url(g.data().settings.backend, endpoint::FairState), auth());
}

void HistoryPanel::showSeeds(const json& s) {
    Game& g = game();
    const auto next = s.find("next_nonce");
    // The hash is cut to its first 16 characters to fit the row. A missing or unusable next nonce
    // shows as a dash, so it cannot be mistaken for nonce 0.
    historyseeds.setText(filledIn(text(g, msg::FairSeeds),
                                  {{"{hash}", textOf(s, "seed_hash").substr(0, 16) + "..."},
                                   {"{seed}", textOf(s, "client_seed")},
                                   {"{nonce}", next != s.end() && next->is_number_unsigned()
                                                   ? std::to_string(next->get<std::uint64_t>())
                                                   : std::string("-")}}));
}

void HistoryPanel::SetSeed() {
    Element* field = historyseedfield.get();
    if (!field || !field->input) return;
    const std::string seed = field->input->text;
    // The seed is checked before anything is sent, so an invalid one costs no request and stays in
    // the field to be corrected.
    if (!fair::validClientSeed(seed)) {
        say(text(game(), msg::FairSeedInvalid), kRed);
        return;
    }
    // Building the body through the JSON library takes care of quoting the player's text.
    changeSeeds(endpoint::FairClientSeed, json{{"client_seed", seed}}.dump());
}

void HistoryPanel::Rotate() {
    // A rotation has no parameters, so its body is an empty JSON object.
    changeSeeds(endpoint::FairRotate, "{}");
}

void HistoryPanel::changeSeeds(std::string_view path, const std::string& body) {
    Game& g = game();
    // One change at a time: a second request would replace the handle, and the first answer, with
    // the server seed it reveals, would never be shown.
    if (changeReq_) return;
    // Seeds live on the server: without a session there is nothing to change.
    if (g.gameServices().sessionToken().empty()) {
        say(text(g, msg::HistoryOffline), kRed);
        return;
    }
    changeReq_ = g.http().postBody(endpoint::url(g.data().settings.backend, path), body,
                                   {{"Authorization", "Bearer " + g.gameServices().sessionToken()},
                                    {"Content-Type", "application/json"}});
    // This line stays until seedsChanged writes the outcome over it.
    say(text(g, msg::FairChanging), kGrey);
}

void HistoryPanel::say(const std::string& line, Color colour) {
    showColoured(historycheck, line, colour);
}

void HistoryPanel::seedsChanged(const HttpRequest& r) {
    Game& g = game();
    const json s = r.ok() && r.status == 200 ? json::parse(r.body, nullptr, false) : json();
    // A change counts as done only if the answer holds the revealed seed. Otherwise the seeds row,
    // the list and the typed seed are left as they were, so the player can try again.
    if (!s.is_object() || !s.contains("revealed") || !s["revealed"].is_object()) {
        say(text(g, msg::FairChangeFailed), kRed);
        return;
    }
    if (Element* field = historyseedfield.get(); field && field->input) field->input->text.clear();
    say(filledIn(text(g, msg::FairRevealed),
                 {{"{seed}", textOf(s["revealed"], "server_seed").substr(0, 16) + "..."}}),
        kGreen);
    // The answer is also read as the new seed state, which saves a separate seeds request.
    showSeeds(s);
    // The rows under the old seed can be checked now.
    fetch();
}

// Maps operation names to the methods and returns false for an unknown one. Only Verify reads the
// argument: 3 means the fourth row, and a negative number turns into a huge index that its range
// test refuses.
bool HistoryPanel::invoke(std::string_view op, std::string_view arg) {
    if (op == "Show")
        Show();
    else if (op == "Close")
        Close();
    else if (op == "Next")
        Next();
    else if (op == "Prev")
        Prev();
    else if (op == "Verify")
        Verify(static_cast<std::size_t>(std::atoi(std::string(arg).c_str())));
    else if (op == "SetSeed")
        SetSeed();
    else if (op == "Rotate")
        Rotate();
    else
        return false;
    return true;
}

}  // namespace caseroll

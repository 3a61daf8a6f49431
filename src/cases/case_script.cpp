#include "cases/case_script.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "actions/keep.hpp"
#include "actions/sell.hpp"
#include "cases/case_choose.hpp"
#include "cases/scroll.hpp"
#include "net/history.hpp"
#include "net/record_sync.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/cell_odds.hpp"
#include "rules/drop.hpp"
#include "rules/item_value.hpp"
#include "rules/rarity.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/notices.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/rarity_label.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// A roll that has not come to rest after this many steps (ten minutes) never will.
constexpr long kMaxRollSteps = 60000;

}  // namespace

void CaseScript::declare(Binder& b) {
    b.refs("cells", cells);
    b.ref("strip", strip);
    for (auto [field, ref] : {std::pair{"cross", &cross},
                              {"leftpanblock", &leftpanblock},
                              {"dropPan", &dropPan},
                              {"finalDrop", &finalDrop},
                              {"upSmoke", &upSmoke},
                              {"downSmoke", &downSmoke},
                              {"costtxt", &costtxt},
                              {"afterstat", &afterstat},
                              {"savebttn", &savebttn},
                              {"sellbttn", &sellbttn},
                              {"shop", &shop},
                              {"blockimage", &blockimage},
                              {"Note", &Note},
                              {"notetxt", &notetxt},
                              {"casesopen", &casesopen},
                              {"caseslist", &caseslist},
                              {"upmenu", &upmenu},
                              {"dropcase", &dropcase},
                              {"dropname", &dropname},
                              {"droprarity", &droprarity},
                              {"sellbttntext", &sellbttntext}})
        b.ref(field, *ref);
    b.optionalRef("dropfair", dropfair);
    b.optionalRef("fairwaittext", fairwaittext);
    b.clips("ac", ac);
    b.value("fakescroll", fakescroll);
    b.value("scrollSpeed", scrollSpeed);
}

void CaseScript::start() {
    Game& g = game();
    if (auto* s = strip.get()) s->setPosition(fakescroll);
    g.slot<CaseScript>().set(this);
    shell(g).rewardEarned.connect(lifetime(), [this](int caseint) { caseBttnRew(caseint); });
    // A roll under way in this run is newer than an opening the outbox kept.
    recordSync(g).openingOffered.connect(lifetime(), [this](const PendingOpening& o) {
        if (!opencase) resumeOpening(o);
    });
    cross.show();
    weaps = art(g).large;
    smokes = art(g).smokes;
    leftpanblock.hide();
    fairwaittext.setText(text(g, msg::FairWaiting));
    fairwaittext.hide();
    source_ = g.audio().createSource();
    ws.clear();
    for (const auto& c : g.data().cases) ws.push_back(c.pools);
}

Scroll* CaseScript::mover() const {
    Element* s = strip.get();
    return s ? s->component<Scroll>() : nullptr;
}

bool CaseScript::invoke(std::string_view op, std::string_view arg) {
    if (op == "SaveKnife")
        SaveKnife();
    else if (op == "Sellknife")
        Sellknife();
    else if (op == "Notetxt")
        Notetxt(arg);
    else if (op == "caseBttn")
        caseBttn(std::atoi(std::string(arg).c_str()));
    else if (op == "caseBttnRew")
        caseBttnRew(std::atoi(std::string(arg).c_str()));
    else
        return false;
    return true;
}

void CaseScript::openCase(int caseint, bool pay) {
    Game& g = game();
    if (seedWait_) return;
    if (cellodds::rolledCase(caseint)) {
        if (auto seeds = SeedRequest::start(g, 1)) {
            // Nothing is paid until the seed is here or the wait is over, so a quit meanwhile
            // loses nothing.
            if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(false);
            seedWait_ = SeedWait{std::move(*seeds), caseint, pay};
            showSeedWait(true);
            return;
        }
    }
    openNow(caseint, pay);
}

void CaseScript::waitForSeed() {
    auto rolls = seedWait_->seeds.poll(game(), "this opening rolls locally and is not verifiable");
    if (!rolls) return;
    const SeedWait w = std::move(*seedWait_);
    seedWait_.reset();
    showSeedWait(false);
    nextFair.reset();
    if (!rolls->empty()) nextFair = std::move(rolls->front());
    openNow(w.caseNumber, w.pay);
}

void CaseScript::openNow(int caseint, bool pay) {
    Game& g = game();
    // The payment's record and the opening it pays for reach the outbox in one write.
    PlayerState::WriteGroup group(playerState(g));
    if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(false);
    // The balance was tested by podtv; only the three priced cases are paid for.
    paid_ = payForOpenings(g, caseint, 1, pay && caseint >= 1 && caseint <= 3);
    outboxWait_ = paymentAwaitsOutbox(g, paid_);
    beginRoll(caseint, paid_.paid());
}

bool CaseScript::paidOpeningKept() {
    Game& g = game();
    const PaymentWrite write = settlePayment(g, paid_, "the paid opening is given back");
    if (write == PaymentWrite::Writing) return false;
    outboxWait_ = false;
    if (write == PaymentWrite::Held) return true;
    paidForRoll = 0;
    CLoseAll();
    if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(true);
    return false;
}

void CaseScript::caseBttn(int caseint) {
    openCase(caseint, true);
}

void CaseScript::caseBttnRew(int caseint) {
    openCase(caseint, false);
    shell(game()).freeOpeningTaken.emit();
}

void CaseScript::startAdvertising() {
    notices(game()).adMoment();
    shell(game()).rewardsDue.emit();
}

void CaseScript::SaveKnife() {
    Game& g = game();
    PlayerState& state = playerState(g);
    // The record with the item replaces the opening in one outbox write.
    PlayerState::WriteGroup group(state);
    state.endOpening();
    startAdvertising();
    if (drop_ && wasPlayedDrop) {
        keep(g, KeptItem{drop_->sprite, drop_->stattrack});
        notices(g).tell(filledIn(text(g, msg::KeptOne), {{"{item}", nametemp}}));
    }
    blockimage.hide();
    CLoseAll();
}

void CaseScript::Sellknife() {
    Game& g = game();
    SoldDrop sold{{}, nametemp, {}, false, sellcost, drop_ && wasPlayedDrop};
    if (drop_) {
        sold.sprite = drop_->sprite;
        sold.rarity = drop_->rarity;
        sold.stattrack = drop_->stattrack;
    }
    PlayerState& state = playerState(g);
    // The end of the opening and the sale reach the outbox in one write.
    PlayerState::WriteGroup group(state);
    state.endOpening();
    startAdvertising();
    blockimage.hide();
    notices(g).tell(nametemp + text(g, "item_sold") + std::to_string(sellcost));
    sellDrops(g, {sold});
    CLoseAll();
}

void CaseScript::CLoseAll() {
    playerState(game()).endOpening();
    drop_.reset();
    offeredAgain_ = false;
    draws_.clear();
    if (Scroll* s = mover()) s->Destroychild();
    dropPan.hide();
    leftpanblock.hide();
    casesopen.hide();
    caseslist.show();
    upmenu.show();
    scrollSpeed = roll::kStartSpeed;
    opencase = false;
    if (Scroll* s = mover()) s->scrollgo = false;
    wasPlayedDrop = false;
    if (auto* s = strip.get()) s->setPosition(fakescroll);
    cross.hide();
    dropcase.hide();
}

void CaseScript::Notetxt(std::string_view namemed) {
    notetxt.setText(text(game(), "you_got") + std::string(namemed));
    startRoutine("NoteApp");
    notices(game()).play(Cue::Error);
}

Routine CaseScript::NoteApp() {
    Note.show();
    co_await waitSeconds(game().time(), 4.5f);
    Note.hide();
}

std::optional<Routine> CaseScript::makeRoutine(std::string_view name) {
    if (name == "NoteApp") return NoteApp();
    return std::nullopt;
}

void CaseScript::play(std::size_t clip) {
    if (game().prefs().getInt(keys::Sound) == 0 || clip >= ac.size() || !source_) return;
    source_->play(ac[clip]);
}

void CaseScript::beginRoll(int caseint, int paid) {
    if (auto* s = strip.get()) s->setPosition(fakescroll);
    paidForRoll = paid;
    draws_.clear();
    drop_.reset();
    temp = 0;
    opencase = true;
    self().show();
    currentCase = caseint;
    fairRoll = std::exchange(nextFair, std::nullopt);
    if (!cellodds::rolledCase(caseint) || static_cast<std::size_t>(caseint) >= ws.size())
        fairRoll.reset();
    // The strip waits for the roll's first update, so the plan starts where the roll does.
    if (Scroll* s = mover()) s->scrollgo = false;
    if (fairRoll) {
        seededRoll(fairRoll->rollSeed);
    } else {
        velocity = game().random().range(3.0f, 3.5f);
        simulateCase();
        plan = planRoll();
    }
    drop_ = caseroll::openCase(game(), drawnOpening(cellIndex(plan.cell)), paid);
}

void CaseScript::resumeOpening(const PendingOpening& o) {
    Game& g = game();
    Element* row = strip.get();
    const auto type = rarityOf(o.rarity);
    // The outbox holds it already; it stays the opening under way until kept or sold.
    playerState(g).setOpening(o);
    if (!row || !type || cells.size() < 6) {
        g.log().write("the interrupted opening cannot be shown: no cell for '" + o.rarity + "'");
        return;
    }
    // The case tab, as the player left it.
    shell(g).casesTabAsked.emit();
    if (casechoose* chooser = g.slot<casechoose>().get()) {
        chooser->opencase(o.caseNumber);
        chooser->showOpenControls(false);
    }
    drop_ = o;
    offeredAgain_ = true;
    playerState(game()).setCaseCount(o.cases);
    playerState(game()).setExp(o.exp);
    if (Scroll* s = mover()) {
        s->Destroychild();
        s->scrollgo = false;
    }
    row->setPosition(fakescroll);
    temp = 0;
    wasPlayedDrop = false;
    opencase = true;
    self().show();
    currentCase = o.caseNumber;
    paidForRoll = static_cast<int>(o.paid);
    draws_.clear();
    // The roll seed itself is spent; what the history needs to check the drop is kept.
    fairRoll.reset();
    if (o.nonce) fairRoll = FairRoll{{}, *o.nonce, o.clientSeed, o.seedHash};
    // One cell of the drop's rarity, under the centre and at rest: the next step stops on it
    // as the roll did, granting its experience then.
    Element* tmpl = cells[static_cast<std::size_t>(type->index)].get();
    if (!tmpl) return;
    if (!tmpl->image) tmpl->image.emplace();
    tmpl->image->picture = Picture{o.sprite, "Sprites/" + o.sprite};
    Element& cell = g.scene().instantiate(*tmpl, *row);
    cell.setScale({1, 1, 1});
    cell.setName(tmpl->name() + "0");
    g.scene().updateLayout();
    const Vec2 centre = centrePoint();
    const Rect r = cell.worldRect();
    if (r.w > 0) {
        // Strip units per screen unit: the strip may sit under a scaled parent.
        const Rect before = row->worldRect();
        row->setPosition({fakescroll.x + 1000, fakescroll.y});
        g.scene().updateLayout();
        const float perUnit = (row->worldRect().x - before.x) / 1000;
        const float shift = perUnit != 0 ? (centre.x - r.centre().x) / perUnit : 0;
        row->setPosition({fakescroll.x + shift, fakescroll.y});
    }
    scrollSpeed = 0;
    plan = {0, 0, row->position().x};
    if ((cell.childCount() > 0) != o.stattrack)
        g.log().write("the interrupted opening's StatTrack mark differs from its cell's");
}

RollPlan CaseScript::planRoll() {
    Game& g = game();
    Element* row = strip.get();
    if (!row) return {};
    Scene& scene = g.scene();
    const Vec2 start = row->position();
    const Vec2 centre = centrePoint();
    // The centre test of a planned step: the strip's cells are the scene's only hit areas, and
    // only the strip moves, so laying out the strip's frame alone places them as the frame's
    // full layout would. A full layout of a scene with thousands of inventory cards costs more
    // than a frame; a strip never laid out gets one first.
    Element* frame = row->parent();
    if (!frame || frame->worldRect().w <= 0) scene.updateLayout();
    auto test = [&](float at) -> Element* {
        row->setPosition({at, start.y});
        if (!frame) return scene.raycastUp(centre);
        scene.layoutChildrenOf(*frame);
        return scene.raycastUpAmong(*row, centre);
    };
    // A strip resting on a gap creeps on by a fraction of a unit a step. After the first miss
    // the cells' rectangles are known and move rigidly with the strip, so the steps in between
    // are sorted out by arithmetic and only a step that may meet a cell is tested.
    struct Span {
        float left, right, top;
    };
    std::vector<Span> spans;
    float missedAt = 0, shift = 1;
    bool measured = false;
    auto maybeHit = [&](float at) {
        if (!measured) return true;
        constexpr float kSlack = 0.5f;
        const float d = (at - missedAt) * shift;
        for (const Span& c : spans)
            if (centre.x >= c.left + d - kSlack && centre.x < c.right + d + kSlack &&
                c.top <= centre.y + kSlack)
                return true;
        return false;
    };
    // The same steps as update() and Scroll::update(), in their order within a step; the
    // centre test matters only once the speed is 0, so the strip is placed only then.
    float speed = scrollSpeed, x = start.x;
    RollPlan result;
    for (long n = 1; n <= kMaxRollSteps; ++n) {
        speed = roll::slowDown(speed, velocity, kLogicStep);
        if (speed == 0) {
            if (maybeHit(x)) {
                if (Element* hit = test(x)) {
                    result.steps = n;
                    result.stripX = x;
                    result.cell = hit->parent() == row ? static_cast<int>(hit->siblingIndex()) : -1;
                    break;
                }
                if (!measured) {
                    measured = true;
                    missedAt = x;
                    if (frame) shift = frame->worldScale().x;
                    for (const auto& c : row->children())
                        if (c->hitArea && c->shownInTree() && !c->removalPending())
                            spans.push_back({c->worldRect().left(), c->worldRect().right(),
                                             c->worldRect().top()});
                }
            }
            speed = roll::creep(velocity, kLogicStep);
        }
        x = x + roll::stepDistance(speed, kLogicStep);
    }
    row->setPosition(start);
    return result;
}

RollPlan CaseScript::planRest(int count, float velocity) {
    Game& g = game();
    Element* row = strip.get();
    const Element* tmpl = cells.size() > 3 ? cells[3].get() : nullptr;
    if (!row || !row->row || !tmpl || !row->shownInTree()) return {};
    Scene& scene = g.scene();
    const Vec2 start = row->position();
    const Vec2 centre = centrePoint();
    Element* frame = row->parent();
    if (!frame || frame->worldRect().w <= 0) scene.updateLayout();
    const StripRow layout{row->row->padding, row->row->spacing, tmpl->rect().size.x,
                          tmpl->rect().pivot.x, tmpl->rect().pos.x};
    // The strip itself is placed by the layout; its cells by the row's arithmetic.
    auto test = [&](float at) {
        row->setPosition({at, start.y});
        if (frame) scene.layoutChildrenOf(*frame);
        return cellUnder(layout, count, row->worldRect().x, row->worldScale().x, centre.x);
    };
    float speed = scrollSpeed, x = start.x;
    RollPlan result;
    for (long n = 1; n <= kMaxRollSteps; ++n) {
        speed = roll::slowDown(speed, velocity, kLogicStep);
        if (speed == 0) {
            if (const int cell = test(x); cell >= 0) {
                result = {cell, n, x};
                break;
            }
            speed = roll::creep(velocity, kLogicStep);
        }
        x = x + roll::stepDistance(speed, kLogicStep);
    }
    row->setPosition(start);
    return result;
}

std::optional<PendingOpening> CaseScript::drawOpening(int caseint,
                                                      const std::optional<FairRoll>& fair) {
    Game& g = game();
    if (!cellodds::rolledCase(caseint) || static_cast<std::size_t>(caseint) >= ws.size())
        return std::nullopt;
    if (auto* s = strip.get()) s->setPosition(fakescroll);
    // The strip's frame is laid out only while the case screen is.
    self().show();
    currentCase = caseint;
    fairRoll = fair;
    draws_.clear();
    // The draws in the order a roll makes them: the seeded one's drop is its first-drawn cell,
    // a local one's the cell where it rests.
    constexpr int kCells = 130;
    int at = 0;
    if (fair) {
        fair::Stream stream(fair->rollSeed);
        draws_.push_back(drawCell(stream, caseint));
        if (planRest(kCells, stream.rate()).cell < 0) return std::nullopt;
    } else {
        const float rate = g.random().range(3.0f, 3.5f);
        for (int i = 0; i < kCells; ++i) {
            const int a = g.random().range(0, cellodds::kDraws);
            draws_.push_back(
                {a, g.random().range(0, cellodds::kPoolDraw[caseint][cellodds::classOfDraw(a)])});
        }
        at = planRest(kCells, rate).cell;
    }
    std::optional<PendingOpening> drop = drawnOpening(at);
    draws_.clear();
    return drop;
}

StatTrackClasses CaseScript::statTrackClasses() const {
    StatTrackClasses stat{};
    for (std::size_t c = 0; c < stat.size(); ++c)
        if (3 + c < cells.size())
            if (const Element* tmpl = cells[3 + c].get()) stat[c] = tmpl->childCount() > 0;
    return stat;
}

std::optional<PendingOpening> CaseScript::plannedOpening() const {
    if (!opencase) return std::nullopt;
    return drop_;
}

int CaseScript::cellIndex(int siblingIndex) const {
    const Element* row = strip.get();
    if (!row || siblingIndex < 0) return -1;
    const auto earlier = static_cast<long>(row->childCount()) - static_cast<long>(draws_.size());
    return earlier < 0 ? -1 : siblingIndex - static_cast<int>(earlier);
}

std::optional<PendingOpening> CaseScript::drawnOpening(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= draws_.size() || cells.size() < 6)
        return std::nullopt;
    const Game& g = game();
    std::optional<DrawnItem> item;
    if (cellodds::rolledCase(currentCase) && static_cast<std::size_t>(currentCase) < ws.size()) {
        item = drawnItem(ws[static_cast<std::size_t>(currentCase)],
                         draws_[static_cast<std::size_t>(index)]);
    } else if (const Element* tmpl = cells[0].get()) {
        // Other cases fill the strip with the first template, as it stands.
        item = DrawnItem{tmpl->image ? tmpl->image->picture.name : std::string(), tmpl->tag(),
                         tmpl->childCount() > 0};
    }
    if (!item) return std::nullopt;
    PendingOpening o = openingOf(g.data().catalogue, currentCase, *item);
    if (fairRoll) {
        o.nonce = fairRoll->nonce;
        o.clientSeed = fairRoll->clientSeed;
        o.seedHash = fairRoll->seedHash;
    }
    return o;
}

void CaseScript::simulateCase() {
    Game& g = game();
    Element* row = strip.get();
    if (!row || cells.size() < 6) return;
    const bool known =
        currentCase >= 0 && currentCase <= 3 && static_cast<std::size_t>(currentCase) < ws.size();
    for (int i = 0; i < 130; ++i) {
        const int a = g.random().range(0, cellodds::kDraws);
        int k = 0;
        if (known)
            k = g.random().range(0, cellodds::kPoolDraw[currentCase][cellodds::classOfDraw(a)]);
        if (!addCell(i, a, k)) return;
    }
}

Element* CaseScript::addCell(int i, int a, int k) {
    Game& g = game();
    Element* row = strip.get();
    if (!row || cells.size() < 6) return nullptr;
    const bool known =
        currentCase >= 0 && currentCase <= 3 && static_cast<std::size_t>(currentCase) < ws.size();
    Element* tmpl = cells[0].get();
    if (known) {
        const WScript& pools = ws[static_cast<std::size_t>(currentCase)];
        const int cls = cellodds::classOfDraw(a);
        const std::vector<std::string>& pool = rolledPool(pools, cls);
        tmpl = cells[static_cast<std::size_t>(3 + cls)].get();
        // A pool shorter than the draw is a data error; the loader checks pool sizes.
        const std::string& name = pool.at(static_cast<std::size_t>(k));
        if (!tmpl->image) tmpl->image.emplace();
        tmpl->image->picture = Picture{name, "Sprites/" + name};
    }
    if (!tmpl) return nullptr;
    Element& cell = g.scene().instantiate(*tmpl, *row);
    cell.setScale({1, 1, 1});
    cell.setName(tmpl->name() + std::to_string(i));
    draws_.push_back({a, k});
    return &cell;
}

void CaseScript::seededRoll(const fair::Bytes32& seed) {
    fair::Stream stream(seed);
    const CellDraw drop = drawCell(stream, currentCase);
    velocity = stream.rate();
    Element* first = addCell(0, drop.a, drop.k);
    for (int i = 1; i < 130; ++i) {
        const CellDraw d = drawCell(stream, currentCase);
        addCell(i, d.a, d.k);
    }
    plan = planRoll();
    // All cells have one size, so moving a cell changes no position the plan depends on: the
    // roll stops at the same place, now on the first-drawn cell.
    if (first && plan.cell >= 0 && first->siblingIndex() != plan.cell) {
        const int to = cellIndex(plan.cell);
        game().scene().setSiblingIndex(*first, plan.cell);
        if (to > 0 && static_cast<std::size_t>(to) < draws_.size())
            std::rotate(draws_.begin(), draws_.begin() + 1, draws_.begin() + to + 1);
        plan = planRoll();
    }
}

Vec2 CaseScript::centrePoint() const {
    const Vec2 screen = game().scene().screenSize();
    return {static_cast<float>(static_cast<int>(screen.x / 2)),
            static_cast<float>(static_cast<int>(screen.y / 2))};
}

void CaseScript::update() {
    Game& g = game();
    const float dt = g.time().delta();
    if (seedWait_) {
        waitForSeed();
        return;
    }
    if (!opencase) return;
    if (outboxWait_ && !paidOpeningKept()) return;
    cross.hide();
    leftpanblock.show();
    if (Scroll* s = mover()) s->scrollgo = true;
    scrollSpeed = roll::slowDown(scrollSpeed, velocity, dt);
    // The strip's cells are the scene's only hit areas, so the centre test looks among them
    // alone rather than through every inventory card.
    Element* hit = nullptr;
    if (Element* row = strip.get()) {
        g.scene().updateLayout();
        hit = g.scene().raycastUpAmong(*row, centrePoint());
    } else {
        hit = g.scene().raycastUp(centrePoint());
    }
    if (hit) {
        if (scrollSpeed == 0) {
            stop(*hit);
        } else if (!wasPlayed) {
            play(0);
            Index = hit->name();
            wasPlayed = true;
        }
        if (Index != hit->name()) wasPlayed = false;
    } else if (scrollSpeed == 0) {
        // Stopped on a gap: creep on until a cell covers the centre.
        scrollSpeed = roll::creep(velocity, dt);
    }
}

void CaseScript::stop(Element& cell) {
    Game& g = game();
    // The roll rests where its plan said, on the cell of the drop its draw decided. A stop the
    // plan did not foresee presents the draw of the cell it rests on.
    if (!drop_) {
        drop_ = drawnOpening(cellIndex(static_cast<int>(cell.siblingIndex())));
        if (!drop_) {
            g.log().write("the roll rests on a cell it did not draw");
            return;
        }
        drop_->paid = paidForRoll;
    }
    const PendingOpening& drop = *drop_;
    afterstat.setShown(drop.stattrack);
    // A drop offered again at launch waits behind the offer sign-in brings, which shares its
    // cover, and comes when the offer goes.
    const bool held = offeredAgain_ && shell(g).offerShown();
    dropPan.setShown(!held);
    if (!held)
        if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(true);
    if (auto large = largeByCase(weaps, currentCase, drop.sprite)) finalDrop.setPicture(*large);
    if (const Knifes* entry = catalogueBySprite(g.data().catalogue, drop.sprite)) {
        sellcost = saleValue(itemValue(entry->knifePrice, drop.stattrack));
        nametemp = entry->weapName;
        costtxt.setText(std::to_string(sellcost));
        dropname.setText(entry->weapName);
        sellbttntext.setText(text(g, msg::SellFor) + std::to_string(sellcost));
        showRarity(game(), droprarity, entry->type);
    }
    // Only the four rolled cases draw from a roll seed; other openings say nothing.
    if (!cellodds::rolledCase(currentCase)) {
        dropfair.setText("");
    } else if (fairRoll) {
        dropfair.setText(
            filledIn(text(g, msg::FairDropSeeded), {{"{nonce}", std::to_string(fairRoll->nonce)}}));
    } else {
        dropfair.setText(text(g, msg::FairDropLocal));
    }
    if (temp == 0) {
        if (currentCase != 11 && rarityOf(drop.rarity))
            if (auto glow = glowFor(smokes, drop.rarity)) {
                upSmoke.setPicture(glow->up);
                downSmoke.setPicture(glow->down);
            }
        std::optional<FairTag> tag;
        if (fairRoll) tag = fairRoll->tag();
        history(g).record(landOpening(g, drop, tag), drop.historyId);
    }
    temp = 1;
    cross.setShown(!held);
    if (!wasPlayedDrop && !held) {
        play(1);
        hit2 = ElementRef(&cell);
        shop.hide();
        savebttn.show();
        sellbttn.show();
        wasPlayedDrop = true;
        if (Element* canvas = g.scene().findTopLevel("Canvas"); canvas && blockimage) {
            g.scene().setParent(*blockimage, *canvas, 13);
            blockimage.show();
        }
    }
}

}  // namespace caseroll

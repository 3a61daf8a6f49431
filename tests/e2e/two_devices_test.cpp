#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "cases/case_script.hpp"
#include "net/outbox.hpp"
#include "net/record_sync.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;
using Drop = std::tuple<std::string, int, bool>;

const char* kCredential = "e2e-device-credential-two-devices";

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Drop> dropsOf(const std::string& record) {
    std::vector<Drop> out;
    const Result<SaveData> r = fromJson(record);
    EXPECT_TRUE(r) << record.substr(0, 200);
    if (r)
        for (const InvWeapon& w : r.value().shopList)
            out.emplace_back(w.SpriteName, w.knifePrice, w.stattrack);
    return out;
}

class TwoDevices : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SaveData start;
        start.money = 1000000;
        start.rank = 1;
        ASSERT_TRUE(seededAccount(server(), kCredential, start));
    }
    // One device: its own data folder, signed in on the shared account with its own session.
    LiveGame device(const server::test::TempDir& folder, std::uint64_t seed,
                    const std::string& credential = kCredential) {
        auto session = server().signIn(credential);
        EXPECT_TRUE(session);
        if (!session) return {};
        LiveGame g =
            launch(server().port(), *session, seed, (folder.path() / "outbox.json").string());
        EXPECT_TRUE(g.signIn());
        return g;
    }
    server::test::TempDir a_, b_;
};

// Each letter is one opening kept on that device; the other device has not seen it when it saves
// next, so its save meets a record it did not build on.
TEST_P(TwoDevices, EveryKeptDropEndsOnTheServerOrInACopyThePlayerWasToldOf) {
    const struct {
        const char* what;
        std::string turns;
    } paces[] = {
        {"alternating at the same pace", "ABABABABAB"},
        {"one behind", "AABAABAAB"},
    };
    for (const auto& pace : paces) {
        SCOPED_TRACE(pace.what);
        LiveGame a = device(a_, 11), b = device(b_, 23);
        ASSERT_TRUE(a.game && b.game);
        ASSERT_FALSE(a.shown("conflictpan") || b.shown("conflictpan"));
        const std::string player = a.prefs->getString(keys::googleid);

        std::vector<Drop> kept;
        std::vector<std::string> told;
        int choices = 0;
        for (const char turn : pace.turns) {
            LiveGame& g = turn == 'A' ? a : b;
            const server::test::TempDir& folder = turn == 'A' ? a_ : b_;
            openCase(g, 1, true);
            ASSERT_TRUE(g.settle());
            kept.push_back(progressOf(g).items.back());
            if (!g.shown("conflictpan")) continue;

            // Nothing is lost while the player decides: the outbox holds this device's record.
            const std::string outbox = fileText(folder.path() / "outbox.json");
            ASSERT_NE(outbox.find("\"record\""), std::string::npos) << outbox;
            EXPECT_FALSE(g.shown("errorpan"));

            const RecordSync* db = &recordSync(*g.game);
            const std::string before = db->keptCopy();
            ASSERT_TRUE(g.press(choices++ % 2 == 0 ? "keepmine" : "keeptheirs").ok());
            ASSERT_TRUE(g.settle());
            EXPECT_FALSE(g.shown("conflictpan"));
            ASSERT_NE(db->keptCopy(), before) << "a new copy is named";
            ASSERT_TRUE(std::filesystem::exists(db->keptCopy()));
            EXPECT_EQ(std::filesystem::path(db->keptCopy()).parent_path(), folder.path());
            told.push_back(db->keptCopy());
        }
        ASSERT_TRUE(a.settle() && b.settle());
        EXPECT_GT(choices, 0) << "the devices met";

        std::vector<std::vector<Drop>> sides{dropsOf(storedRecord(server(), player))};
        for (const std::string& path : told) sides.push_back(dropsOf(fileText(path)));
        for (const Drop& d : kept) {
            bool found = false;
            for (const auto& side : sides)
                found = found || std::find(side.begin(), side.end(), d) != side.end();
            EXPECT_TRUE(found) << std::get<0>(d) << ":" << std::get<1>(d);
        }
        for (const auto* folder : {&a_, &b_})
            for (const auto& e : std::filesystem::directory_iterator(folder->path()))
                if (e.path().filename().string().starts_with("kept-save-"))
                    std::filesystem::remove(e.path());
    }
}

// A device that quit with a record the server never took meets the other device's newer save
// at its next launch: both are shown, and the one not kept is written beside the outbox.
TEST_P(TwoDevices, AnOutboxLeftBehindByAnotherDevicesSaveIsAChoiceAtLaunch) {
    std::vector<Drop> aDrops;
    {
        LiveGame a = device(a_, 11);
        ASSERT_TRUE(a.game);
        LiveGame b = device(b_, 23);
        ASSERT_TRUE(b.game);
        openCase(b, 1, true);
        ASSERT_TRUE(b.settle());

        // Device A's answers are lost from here on: its opening stays in its outbox.
        server().stopListening();
        openCase(a, 1, true);
        ASSERT_TRUE(a.settle());
        aDrops = progressOf(a).items;
        ASSERT_TRUE(server().listenAgain());
        openCase(b, 1, true);
        ASSERT_TRUE(b.settle());
        ASSERT_FALSE(b.shown("conflictpan"));
    }
    LiveGame a = device(a_, 11);
    ASSERT_TRUE(a.game);
    ASSERT_TRUE(a.shown("conflictpan"));
    EXPECT_FALSE(recordSync(*a.game).accountLoaded()) << "nothing saved before the choice";
    ASSERT_TRUE(a.press("keeptheirs").ok());
    ASSERT_TRUE(a.settle());
    const std::string copy = recordSync(*a.game).keptCopy();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(dropsOf(fileText(copy)), aDrops) << "this device's record, as it was";
    EXPECT_EQ(storedRecord(server(), a.prefs->getString(keys::googleid)),
              a.prefs->getString(keys::SaveDataKey));
}

// The other device's save is met while an opening is on screen, its payment on this device's
// side: the choice waits until the drop is kept, so whichever side the player keeps, and the
// copy of the other, each holds every drop with its payment.
TEST_P(TwoDevices, AChoiceMetDuringAnOpeningComesOnceItsDropIsKept) {
    const struct {
        const char* what;
        bool atLaunch;  // the opening was resumed by a launch rather than met while rolling
        const char* keep;
    } cases[] = {
        {"while rolling, this device's kept", false, "keepmine"},
        {"while rolling, the server's kept", false, "keeptheirs"},
        {"resumed at launch, this device's kept", true, "keepmine"},
        {"resumed at launch, the server's kept", true, "keeptheirs"},
    };
    int seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string credential =
            std::string(kCredential) + "-opening-" + std::to_string(seed);
        SaveData start;
        start.money = 1000000;
        start.rank = 1;
        ASSERT_TRUE(seededAccount(server(), credential, start));
        server::test::TempDir aFolder, bFolder;
        LiveGame a = device(aFolder, 11 + seed, credential),
                 b = device(bFolder, 23 + seed, credential);
        ++seed;
        ASSERT_TRUE(a.game && b.game);
        const auto startOpening = [](LiveGame& g) {
            ASSERT_TRUE(g.press("casetab").ok());
            ASSERT_TRUE(g.press("casecard1").ok());
            ASSERT_TRUE(g.press("open1").ok());
            if (g.shown("Yea")) {
                ASSERT_TRUE(g.press("Yea").ok());
            }
        };
        if (c.atLaunch) {
            // Device A's payment never reaches the server; it ends while the strip rolls.
            server().stopListening();
            startOpening(a);
            for (int i = 0; i < 20; ++i) a->frame(0.01f);
            while (!a->outbox()->durable())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            a = {};
            ASSERT_TRUE(server().listenAgain());
            openCase(b, 1, true);
            ASSERT_TRUE(b.settle());
            a = device(aFolder, 11 + seed, credential);
            ASSERT_TRUE(a.game);
            ASSERT_TRUE(a->slot<CaseScript>().get()->opencase) << "the opening is offered again";
        } else {
            openCase(b, 1, true);
            ASSERT_TRUE(b.settle());
            startOpening(a);
            // The payment's save meets device B's record while the strip still rolls.
            const RecordSync* db = &recordSync(*a.game);
            for (int i = 0; i < 3000 && !db->choosing(); ++i) {
                a->frame(0.001f);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            ASSERT_TRUE(db->choosing());
        }
        CaseScript& cs = *a->slot<CaseScript>().get();
        // The launch's sign-in may have rolled the resumed strip to its stop already.
        if (!c.atLaunch) {
            ASSERT_FALSE(cs.wasPlayedDrop);
        }
        EXPECT_FALSE(a.shown("conflictpan")) << "no choice while the opening is on screen";
        for (int i = 0; i < 20000 && !cs.wasPlayedDrop; ++i) a->frame(0.01f);
        ASSERT_TRUE(cs.wasPlayedDrop);
        EXPECT_FALSE(a.shown("conflictpan"));
        ASSERT_TRUE(a.press("savebttn").ok());
        ASSERT_TRUE(a.settle());
        const auto drop = progressOf(a).items;
        ASSERT_TRUE(a.shown("conflictpan")) << "the choice comes once the drop is kept";
        ASSERT_TRUE(a.press(c.keep).ok());
        ASSERT_TRUE(a.settle());
        const std::string player = a.prefs->getString(keys::googleid);
        const std::string copy = recordSync(*a.game).keptCopy();
        ASSERT_FALSE(copy.empty());
        // Each side: one opening paid and kept, on this device or on the other.
        for (const std::string& record : {storedRecord(server(), player), fileText(copy)}) {
            const Result<SaveData> r = fromJson(record);
            ASSERT_TRUE(r);
            EXPECT_EQ(r.value().shopList.size(), 1u);
            EXPECT_EQ(r.value().money + 200 * static_cast<int>(r.value().shopList.size()), 1000000)
                << "every drop with its payment";
        }
        EXPECT_EQ(std::string(c.keep) == "keepmine" ? dropsOf(storedRecord(server(), player))
                                                    : dropsOf(fileText(copy)),
                  std::vector<Drop>(drop.begin(), drop.end()));
        // The side kept goes on whole: the next drop is kept beside its items.
        std::vector<Drop> before = dropsOf(storedRecord(server(), player));
        openCase(a, 1, true);
        ASSERT_TRUE(a.settle());
        std::vector<Drop> after = dropsOf(storedRecord(server(), player));
        ASSERT_EQ(after.size(), before.size() + 1);
        after.pop_back();
        EXPECT_EQ(after, before);
    }
}

// A device killed while its paid opening rolls, the payment taken by the server, meets at its
// next launch a record another device saved since: built on that payment, or on its own side
// of a choice that left the payment out. The opening is offered again and its drop never comes
// without its payment: the record kept holds it paid, counted once, and no record holds a drop
// that was not paid for.
TEST_P(TwoDevices, AnOpeningPaidBeforeAnotherDevicesSaveIsOfferedWithItsPayment) {
    const struct {
        const char* what;
        bool builtOn;  // the other device loaded the record with the payment before saving
        bool bare;     // the outbox holds the opening without its record, as earlier builds left it
    } cases[] = {
        {"the other device saved over the payment", true, false},
        {"the other device kept its side without the payment", false, false},
        {"an outbox with the opening alone, over the payment", true, true},
        {"an outbox with the opening alone, without the payment", false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string credential = std::string(kCredential) + "-paid-" + std::to_string(n);
        SaveData start;
        start.money = 1000000;
        start.rank = 1;
        ASSERT_TRUE(seededAccount(server(), credential, start));
        server::test::TempDir aFolder, bFolder;
        const std::filesystem::path outbox = aFolder.path() / "outbox.json";
        LiveGame a = device(aFolder, 31 + n, credential), b;
        if (!c.builtOn) b = device(bFolder, 41 + n, credential);
        ++n;
        ASSERT_TRUE(a.game);
        ASSERT_TRUE(a.press("casetab").ok());
        ASSERT_TRUE(a.press("casecard1").ok());
        ASSERT_TRUE(a.press("open1").ok());
        if (a.shown("Yea")) {
            ASSERT_TRUE(a.press("Yea").ok());
        }
        // The payment is acknowledged while the strip still rolls; then the device dies.
        const RecordSync* db = &recordSync(*a.game);
        CaseScript& cs = *a->slot<CaseScript>().get();
        for (int i = 0;
             i < 5000 && (db->saving() || db->unacknowledged() || a->outbox()->writing()); ++i) {
            a->frame(0.0005f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(db->saving() || db->unacknowledged() || a->outbox()->writing());
        ASSERT_TRUE(cs.opencase && !cs.wasPlayedDrop) << "the strip still rolls";
        a = {};
        if (c.bare) {
            auto kept = decodeOutbox(fileText(outbox));
            ASSERT_TRUE(kept && kept->opening);
            kept->record.reset();
            std::ofstream(outbox, std::ios::binary | std::ios::trunc) << encodeOutbox(*kept);
        }
        const std::string player = server().signIn(credential)->id;
        const SaveData paid = fromJson(storedRecord(server(), player)).value();
        ASSERT_EQ(paid.money, 1000000 - 200) << "the server took the payment";

        if (c.builtOn) b = device(bFolder, 41 + n, credential);
        ASSERT_TRUE(b.game);
        openCase(b, 1, true);
        ASSERT_TRUE(b.settle());
        if (b.shown("conflictpan")) {
            ASSERT_TRUE(b.press("keepmine").ok());
            ASSERT_TRUE(b.settle());
        }
        b = {};

        a = device(aFolder, 51 + n, credential);
        ASSERT_TRUE(a.game);
        CaseScript& again = *a->slot<CaseScript>().get();
        ASSERT_TRUE(again.opencase) << "the opening is offered again";
        for (int i = 0; i < 20000 && !again.wasPlayedDrop; ++i) a->frame(0.01f);
        ASSERT_TRUE(again.wasPlayedDrop);
        ASSERT_TRUE(a.press("savebttn").ok());
        ASSERT_TRUE(a.settle());
        const Drop drop = progressOf(a).items.back();
        // Without its record the outbox cannot tell whether the other device's holds the
        // payment: it is taken again on this device's side, and the player chooses.
        if (c.bare) {
            EXPECT_TRUE(a.shown("conflictpan")) << "the player sees both sides";
        }
        if (a.shown("conflictpan")) {
            ASSERT_TRUE(a.press("keepmine").ok());
            ASSERT_TRUE(a.settle());
        }
        EXPECT_FALSE(a.shown("conflictpan"));
        const SaveData kept = fromJson(storedRecord(server(), player)).value();
        const std::vector<Drop> drops = dropsOf(storedRecord(server(), player));
        EXPECT_NE(std::find(drops.begin(), drops.end(), drop), drops.end()) << "the drop is kept";
        const int owed = kept.money + 200 * static_cast<int>(kept.shopList.size());
        EXPECT_LE(owed, 1000000) << "every drop of the record kept with its payment";
        if (!c.bare) {
            EXPECT_EQ(owed, 1000000) << "and no payment without its drop";
        }
        EXPECT_EQ(kept.cases, static_cast<int>(kept.shopList.size()))
            << "each opening counted once";
        // The side not kept, wherever it was set aside: no drop without its payment.
        for (const auto* folder : {&aFolder, &bFolder})
            for (const auto& e : std::filesystem::directory_iterator(folder->path()))
                if (e.path().filename().string().starts_with("kept-save-")) {
                    const Result<SaveData> r = fromJson(fileText(e.path()));
                    ASSERT_TRUE(r) << e.path();
                    EXPECT_LE(r.value().money + 200 * static_cast<int>(r.value().shopList.size()),
                              1000000)
                        << e.path();
                }
    }
}

// A coin pack bought on the device whose record the player then gives up is not lost with it:
// its order stays open and the next launch grants it on the kept record.
TEST_P(TwoDevices, APackBoughtOnTheRecordNotKeptIsGrantedAtTheNextLaunch) {
    int theirCoins = 0;
    {
        LiveGame a = device(a_, 11), b = device(b_, 23);
        ASSERT_TRUE(a.game && b.game);
        openCase(a, 1, true);
        ASSERT_TRUE(a.settle());
        theirCoins = a.prefs->getInt(keys::Coins);
        if (b.shown("closebundle")) {
            ASSERT_TRUE(b.press("closebundle").ok());
        }
        ASSERT_TRUE(b.press("donatebut").ok());
        ASSERT_TRUE(b.press("Buy100").ok());
        ASSERT_TRUE(b.settle());
        ASSERT_TRUE(b.press("checkoutpay").ok());
        ASSERT_TRUE(b.settle());
        ASSERT_TRUE(b.shown("conflictpan")) << "the grant's save met device A's";
        ASSERT_TRUE(b.press("keeptheirs").ok());
        ASSERT_TRUE(b.settle());
        EXPECT_EQ(b.prefs->getInt(keys::Coins), theirCoins);
        // A save on the kept record does not take the pack's order with it.
        openCase(b, 1, true);
        ASSERT_TRUE(b.settle());
        ASSERT_FALSE(b.shown("conflictpan"));
        theirCoins = b.prefs->getInt(keys::Coins);
    }
    LiveGame b = device(b_, 23);
    ASSERT_TRUE(b.game);
    ASSERT_TRUE(b.settle());
    EXPECT_FALSE(b.shown("conflictpan"));
    EXPECT_EQ(b.prefs->getInt(keys::Coins), theirCoins + 100'000);
    const Result<SaveData> stored =
        fromJson(storedRecord(server(), b.prefs->getString(keys::googleid)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.value().money, theirCoins + 100'000);
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoDevices, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test

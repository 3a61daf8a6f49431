#pragma once

#include <array>
#include <vector>

#include "platform/runtime/controller.hpp"
#include "platform/time/date_time.hpp"
#include "state/record.hpp"

namespace caseroll {

// Owns the run from launch to exit: empties the store at creation, sets the first-frame state
// of the main screen, and keeps the profile read-out and the name.
class MainMenu final : public ControllerOf<MainMenu> {
public:
    std::string_view className() const override { return "MainMenu"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;
    std::optional<Routine> makeRoutine(std::string_view name) override;

    void UpdateProfile();
    // The coins in the header and the profile.
    void showCoins();
    void NameCheck();
    void ChangeName();
    void Copy();
    void ShowInput();
    // The Leaderboard control: asks for the services' leaderboard, and says so when they cannot
    // answer.
    void LeaderBut();
    // Tabs and pop-ups of the main screen.
    void profile();
    void caseandshop();
    void tradeshow();
    void chatshow();
    void invent();
    void settings();
    void Contract();
    void Shop();
    void DestroyBlock();

    // The three outside-link controls of the settings panel.
    ElementRef likebut, othergames, vkbut;

    // The advertising controls as the "noads" key says.
    void applyAdsState();
    // The purchase panel: its Buy controls, opening and closing, the pass information.
    void Buy100();
    void Buy500();
    void Buy1000();
    void Buy2000();
    void Buynoads();
    void Buytwelve();
    void Buybundle();
    void Donate();
    void DonateClose();
    void OpenDonateInfo();
    void CloseDonateInfo();
    // The purchase-in-progress indicator; a grant hides it.
    void purchaseIndicator(bool shown);
    // The no-ads offer replaced by its Bought mark.
    void adsBought();
    // Writes the main note and starts "NoteApp", which shows it for 4.5 seconds.
    void note(std::string_view text);
    // Shows the notes the screens raise, takes the moments an interstitial may show and what
    // the other screens ask of the shell.
    void listenToNotices();
    // The profile read-out follows the player's state.
    void listenToState();

    // Clocks: the free-opening countdown and the twelve-hour pass.
    void update() override;
    void TimerGo();
    void TempTime();
    // The pass holds: its marks shown, the off-marks and the reward controls hidden.
    void passOn();
    // The pass has ended: "Free" 0, the off-marks back.
    void passOff();
    // Rewarded videos: the service set-up and the start of a video for case i.
    void AdsInit();
    void RewardVideo(int caseNumber);

    float timer = 90;
    DateTime timerEnd = DateTime::fromCivil(1, 1, 1);
    ElementRef timeto1, timeto2;
    std::vector<ElementRef> twelveoff, twelveon;
    PictureSet smokes;
    PictureSet shopSprite;
    std::array<PictureSet, 4> weaps;  // weaps0 .. weaps3

    ElementRef IF, playername, playername2, moneytxt, MoneyCount, CaseCount, WeapCount;
    std::array<ElementRef, 4> myid, myidbut, myidinput;
    ElementRef inputpromooj, sendpromo;
    // Promotional codes: send starts the fifteen-slot chain; CheckPromo pays a matched code
    // once per account.
    void SendPromoCode();
    void CheckPromo(int money, const std::string& fromserver);
    ElementRef inputpromo, vvestpromo;
    // Opens this game's store page from the outdated-version panel.
    void updatever();
    ElementRef noverspan;
    ElementRef Note, Notelvl, noteVideo, notetxt, notetxt2;

private:
    enum class SubTab { CaseAct, ShopAct, InvAct, ContrAct, None, Keep };
    struct Tab {
        ElementRef panel, underline;
        SubTab subTab;
        bool coins;
        ElementRef topBar, icon;
        const Picture& pressed;
    };
    Routine showFor(ElementRef panel, float seconds, bool coinSound);
    Routine CheckOnline();
    Routine Sravn();
    // Possibly an interstitial, at most one a minute; never once advertising is bought off.
    Routine Ads();
    // Refreshes the reward controls from the time since the last rewarded opening.
    Routine RewardedVideoBut();
    bool adsInitDone_ = false;
    // Whether the video shown last gave its reward; its close says so when it did not.
    bool videoRewarded_ = false;
    void restartCountdown();
    void showTimerText(const std::string& text);
    void videoAvailabilityChanged(bool available);
    void videoRewarded();
    void switchTab(const Tab& tab);
    // The opening screen while a roll goes on, the drop and Open x10 belong to the cases tab:
    // with another tab in front they are held back, and they come back as they were.
    void holdCaseTab(bool held);
    // Returns the contract's cards to the inventory when the contract panel is open.
    void leaveContract();
    void setSubTabs(SubTab active);
    void closeDropdown();
    void showPair(const ElementRef& panel, bool shown);
    void showBundle(bool shown);
    void openLink(const std::string& url);
    bool invokeTab(std::string_view op);
    bool invokeDonate(std::string_view op);
    // Asks for the purchase controller's Buy operation, then shows the indicator when asked.
    void buy(std::string_view op, bool indicator);
    void coverBeneath(const ElementRef& panel);
    std::optional<Routine> promoRoutine(std::string_view name);
    Routine promoStep(std::size_t step);
    void closePromoEntry();
    bool promoChecking_ = false;
    Routine GetVer();

    // Panels, tabs and marks whose first-frame state this controller sets.
    ElementRef policy, progressdonate, progbar, infodonat, shop, rewardbut1, rewardbut2;
    ElementRef MoneyFrame, drop1, drop2, drop3;
    ElementRef linecase, lineinv, lineset, linechat, linetrade, lineprof;
    ElementRef InvAct, CaseAct, ContrAct, ShopAct;
    ElementRef donatim, moneytext;
    ElementRef inventorypanel, profilepanel, shoppanel, contrpan, tradepan, chatpan, caseop,
        settingspan, casepan, upcase, upinv;
    ElementRef profileim, caseim, inventim, settimg, chatimg, tradeimg;
    ElementRef noad, buyad, boughtad, donatpanel;
    // What Disable ads stops, before and after it is bought.
    ElementRef noadnote, noadnotebought;
    ElementRef moneyim, bundle, casedrop, casefinal, opencasepan, medalpan, blockimage;
    // Optional until their panels exist: the drop and Open x10, held with the cases tab.
    ElementRef dropPan, quickopen;
    ElementRef loadcirclechat;
    Picture Noactive, Active, profilesp, profilesppres, casesp, casesppres, inventsp, inventsppres,
        settimgsp, settimgsppres, chatsp, chatpres, tradesp, tradepres;
};

}  // namespace caseroll

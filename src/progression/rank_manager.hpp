#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The progress label's text: the fraction as a percentage rounded to two places, shortest form.
std::string progressText(float fraction);

// Ranks and experience: evaluates rank-ups after every change of experience.
class RankManager final : public ControllerOf<RankManager> {
public:
    std::string_view className() const override { return "RankManager"; }
    void declare(Binder& b) override;
    void awake() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // Raises the rank by at most one step when the stored experience covers its threshold.
    void Levels();
    void UpdateName();
    void NoteRank();
    void GetTheAchiv(const std::string& id);
    void AchivBut();
    // Game-services sign-in; the completion stores the account and starts the record fetch.
    void Aut();
    // Signs in as a new player, once the player chose it over a credential set aside.
    void NewPlayer();
    void signInDone(bool success);
    std::optional<Routine> makeRoutine(std::string_view name) override;
    void start() override;

    ElementRef rankim, rank, progressim, process;
    ElementRef autpan, podklbut, progressbar, avatar, avatar3, avatar4;
    // Why Connect did not sign in, under the control, which stays for another try.
    ElementRef autfail;
    // Offered only while this device's credential is set aside as damaged.
    ElementRef newplayerbut;
    PictureSet ranks;
    int raznica = 0;

private:
    Routine localImage();
};

}  // namespace caseroll

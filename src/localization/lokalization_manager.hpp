#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The screen's fixed captions in the player's language: the named labels of the label table,
// every other layout caption through the caption table, and the language drop-down.
class LokalizationManager final : public ControllerOf<LokalizationManager> {
public:
    std::string_view className() const override { return "LokalizationManager"; }
    void declare(Binder& b) override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void Russian() { apply("Russian"); }
    void Chinese() { apply("Chinese"); }
    void Korean() { apply("Korean"); }
    void Japanese() { apply("Japanese"); }
    void English() { apply("English"); }
    void Spanish() { apply("Spanish"); }
    void Portuguese() { apply("Portuguese"); }
    void French() { apply("French"); }
    void German() { apply("German"); }
    // Puts the not-enough-coins message into the main note without showing it.
    void cshoose();

    // Writes every caption in `language` (one of the nine stored names) and records the choice.
    void apply(std::string_view language);

private:
    void writeLabels(std::string_view language);
    void translateCaptions(std::string_view language);
    void closeDropdown();
    void repairCaptions();

    std::map<std::string, ElementRef, std::less<>> single_;
    std::map<std::string, std::vector<ElementRef>, std::less<>> lists_;
};

}  // namespace caseroll

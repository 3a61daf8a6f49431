/*
 * Moves the strip sideways each frame while scrollgo is set, at the speed read from the CaseScript
 * slot, and stays still without a CaseScript.
 */
#include "cases/scroll.hpp"

#include "cases/case_script.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

void Scroll::start() {
    scrollgo = false;
    game().slot<Scroll>().set(this);
}

void Scroll::update() {
    if (!scrollgo) return;
    const CaseScript* cs = game().slot<CaseScript>().get();
    if (!cs) return;
    element().moveBy({roll::stepDistance(cs->scrollSpeed, game().time().delta()), 0});
}

void Scroll::Destroychild() {
    game().scene().removeChildren(element());
}

}  // namespace caseroll

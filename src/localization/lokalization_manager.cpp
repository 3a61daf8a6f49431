#include "localization/lokalization_manager.hpp"

#include <set>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// The three captions the repair watches: the language drop-down and the two rarity filters.
constexpr std::string_view kRepaired[] = {"dropcur", "dropdlabel1", "dropdlabel2"};

}  // namespace

void LokalizationManager::declare(Binder& b) {
    const LabelTable& table = game().data().labels;
    for (const auto& [name, row] : table.labels) {
        if (table.isList(name))
            b.optionalRefs(name, lists_[name]);
        else
            b.optionalRef(name, single_[name]);
    }
}

void LokalizationManager::start() {
    game().slot<LokalizationManager>().set(this);
    apply(currentLanguage(game().prefs(), game().device()));
}

void LokalizationManager::update() {
    repairCaptions();
}

void LokalizationManager::apply(std::string_view language) {
    writeLabels(language);
    translateCaptions(language);
    game().prefs().setString(keys::Language, language);
    closeDropdown();
    // After the store holds the choice, so the screens' own texts read it.
    languageSwitch(game()).changed.emit();
}

void LokalizationManager::writeLabels(std::string_view language) {
    const LabelTable& table = game().data().labels;
    for (const auto& [name, ref] : single_)
        if (const std::string* t = table.label(name, language)) ref.setText(*t);
    for (const auto& [name, refs] : lists_)
        if (const std::string* t = table.label(name, language))
            for (const auto& ref : refs) ref.setText(*t);
}

void LokalizationManager::translateCaptions(std::string_view language) {
    const LabelTable& table = game().data().labels;
    if (table.captions.empty()) return;
    // A caption is recognised by its text in any language, so one written in the previous
    // language, or copied from a template since, is found again; a text a controller has
    // replaced with a value matches no row and is left alone.
    auto translate = [&](std::string& text) {
        const Translations* row = table.captionOf(text);
        if (!row) return false;
        auto t = row->find(language);
        if (t == row->end() || t->second == text) return false;
        text = t->second;
        return true;
    };
    // The named labels were just written from their own rows; the caption rows never touch
    // them, even where a label's text in one language is a caption's in another.
    std::set<ElementId> named;
    for (const auto& [name, ref] : single_) named.insert(ref.id());
    for (const auto& [name, refs] : lists_)
        for (const auto& ref : refs) named.insert(ref.id());
    bool changed = false;
    game().scene().walk([&](Element& e) {
        if (named.count(e.id())) return;
        if (e.label) changed |= translate(e.label->text);
        if (e.input) changed |= translate(e.input->placeholder);
        if (e.dropdown)
            for (auto& o : e.dropdown->options) changed |= translate(o.text);
    });
    if (changed) game().scene().markDirty();
}

void LokalizationManager::closeDropdown() {
    Scene& scene = game().scene();
    for (std::string_view name : {"Blocker", "Dropdown List"}) {
        std::vector<ElementRef> open;
        scene.walk([&](Element& e) {
            if (e.name() == name && !e.removalPending()) open.emplace_back(&e);
        });
        for (const auto& e : open) scene.remove(*e);
    }
}

void LokalizationManager::repairCaptions() {
    bool empty = false;
    for (std::string_view name : kRepaired) {
        auto it = single_.find(name);
        if (it != single_.end() && it->second && it->second->label &&
            it->second->label->text.empty())
            empty = true;
    }
    if (!empty) return;
    const std::string language = currentLanguage(game().prefs(), game().device());
    const LabelTable& table = game().data().labels;
    for (std::string_view name : kRepaired) {
        auto it = single_.find(name);
        if (it == single_.end() || !it->second) continue;
        if (const std::string* t = table.label(name, language)) it->second.setText(*t);
    }
}

void LokalizationManager::cshoose() {
    shell(game()).noteWritten.emit(text(game(), msg::NoCoins));
}

bool LokalizationManager::invoke(std::string_view op, std::string_view) {
    for (const auto& l : kLanguages)
        if (op == l.name) {
            apply(l.name);
            return true;
        }
    if (op == "cshoose") {
        cshoose();
        return true;
    }
    return false;
}

}  // namespace caseroll

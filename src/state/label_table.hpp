#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/util/result.hpp"

namespace caseroll {

// language name -> text
using Translations = std::map<std::string, std::string, std::less<>>;

// The screen's fixed captions in the nine languages. `labels` are the captions the label
// controller owns by name; `captions` translate every other caption of the layout, found by
// the English text the layout gives it.
struct LabelTable {
    std::map<std::string, Translations, std::less<>> labels;
    // Labels that stand for a list of elements showing one text.
    std::vector<std::string> lists;
    std::map<std::string, Translations, std::less<>> captions;

    bool isList(std::string_view label) const;
    // Null when the table has no such text.
    const std::string* label(std::string_view name, std::string_view language) const;
    const std::string* caption(std::string_view english, std::string_view language) const;
    // The caption row that has `text` in some language; null for any other text.
    const Translations* captionOf(std::string_view text) const;

    // text in any language -> the English key of its caption row; built by parseLabelTable.
    std::map<std::string, std::string, std::less<>> byText;
};

// labels.json: {"lists": [...], "labels": {name: {language: text}}}; captions.json:
// {english: {language: text}}. Every entry needs all nine languages, each a string.
Result<LabelTable> parseLabelTable(const nlohmann::json& labels, const nlohmann::json& captions);

}  // namespace caseroll

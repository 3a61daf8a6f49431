/*
 * Builds the caption tables from two JSON objects and looks texts up in them. parseRows checks
 * both tables alike; parseLabelTable then adds byText, the way back from a text in any of the
 * languages to its row, which captionOf follows in two steps. The returned pointers lead into the
 * table, so they hold only while it lives and its rows stay.
 */
#include "state/label_table.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "state/messages.hpp"

namespace caseroll {

namespace {

const std::string* find(const std::map<std::string, Translations, std::less<>>& table,
                        std::string_view key, std::string_view language) {
    auto row = table.find(key);
    if (row == table.end()) return nullptr;
    auto t = row->second.find(language);
    return t == row->second.end() ? nullptr : &t->second;
}

// what only names the table in errors. Languages outside kLanguages are passed over, unlike in
// parseMessages, and an empty text is accepted.
Result<std::map<std::string, Translations, std::less<>>> parseRows(const nlohmann::json& j,
                                                                   const std::string& what) {
    if (!j.is_object()) return Error{what + " must be an object"};
    std::map<std::string, Translations, std::less<>> rows;
    for (const auto& [key, row] : j.items()) {
        if (!row.is_object()) return Error{what + " '" + key + "' must be an object"};
        Translations& t = rows[key];
        for (const auto& l : kLanguages) {
            auto text = row.find(std::string(l.name));
            if (text == row.end() || !text->is_string())
                return Error{what + " '" + key + "' has no " + std::string(l.name) + " text"};
            t.emplace(std::string(l.name), text->get<std::string>());
        }
    }
    return rows;
}

}  // namespace

bool LabelTable::isList(std::string_view label) const {
    return std::find(lists.begin(), lists.end(), label) != lists.end();
}

const std::string* LabelTable::label(std::string_view name, std::string_view language) const {
    return find(labels, name, language);
}

const std::string* LabelTable::caption(std::string_view english, std::string_view language) const {
    return find(captions, english, language);
}

const Translations* LabelTable::captionOf(std::string_view text) const {
    auto it = byText.find(text);
    if (it == byText.end()) return nullptr;
    auto row = captions.find(it->second);
    return row == captions.end() ? nullptr : &row->second;
}

Result<LabelTable> parseLabelTable(const nlohmann::json& labels, const nlohmann::json& captions) {
    LabelTable t;
    if (!labels.is_object()) return Error{"labels must be an object"};
    // Without a "labels" entry the null default reaches parseRows, which reports it as not an
    // object; a missing "lists" simply means no lists.
    auto rows = parseRows(labels.value("labels", nlohmann::json()), "label");
    if (!rows) return Error{rows.error()};
    t.labels = std::move(*rows);
    for (const auto& l : labels.value("lists", nlohmann::json::array())) {
        // t.labels must be filled first, as each list name is looked up in it.
        if (!l.is_string() || !t.labels.count(l.get<std::string>()))
            return Error{"a list names no label of the table"};
        t.lists.push_back(l.get<std::string>());
    }
    auto caps = parseRows(captions, "caption");
    if (!caps) return Error{caps.error()};
    t.captions = std::move(*caps);
    for (const auto& [english, row] : t.captions) {
        // The English key first: where two captions share a translation, its own text wins.
        t.byText[english] = english;
        // emplace leaves an existing text alone, so the first row in key order keeps a shared one:
        // if Open and Play both have X, X leads to Open.
        for (const auto& [language, text] : row) t.byText.emplace(text, english);
    }
    return t;
}

}  // namespace caseroll

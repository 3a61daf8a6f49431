#include "shop/shopmenu.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/shell.hpp"

namespace caseroll {

void Shopmenu::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"casespan", &casespan},
                              {"shop", &shop},
                              {"pm", &pm},
                              {"cont1", &cont1},
                              {"inventorypan", &inventorypan},
                              {"content1", &content1},
                              {"InvAct", &InvAct},
                              {"CaseAct", &CaseAct},
                              {"ContrAct", &ContrAct},
                              {"ShopAct", &ShopAct}})
        b.ref(field, *ref);
    b.optionalRef("casescreen", casescreen);
    b.picture("Active", Active);
    b.picture("Noactive", Noactive);
}

void Shopmenu::start() {
    // The cases tab shows the case list, not the shop a previous visit left open.
    shell(game()).casesTabShown.connect(lifetime(), [this] { content0show(); });
}

bool Shopmenu::invoke(std::string_view op, std::string_view) {
    if (op == "content1show")
        content1show();
    else if (op == "content0show")
        content0show();
    else
        return false;
    return true;
}

void Shopmenu::content1show() {
    casespan.hide();
    shop.show();
    for (const auto& mark : {InvAct, CaseAct, ContrAct}) mark.setPicture(Noactive);
    ShopAct.setPicture(Active);
    // The scroll view shows the shop's content from its top.
    if (Element* content = cont1.get()) content->setPosition({0, 0});
    // An open list is a top-level child of the canvas.
    Element* canvas = game().scene().findTopLevel("Canvas");
    if (Element* list = canvas ? canvas->findChild("Dropdown List") : nullptr)
        game().scene().remove(*list);
    inventorypan.hide();
    content1.show();
}

void Shopmenu::content0show() {
    shop.hide();
    if (!casescreen.shown()) casespan.show();
}

}  // namespace caseroll

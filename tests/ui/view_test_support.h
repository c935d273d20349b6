// A view driver for the tests: it journals its presentations and ends them when told, or at once.
#pragma once

#include "ui/ui_view_base.h"

#include "engine/documents/field_list.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

class ManualView : public Corvane::UI::UIViewBase {
public:
    // Shared, so a test can still read it after the view is gone.
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    // The driver ends each show and hide inside OnShow and OnHide, as a view without a presentation does.
    bool endsAtOnce = false;

    void EndShow() { Loop(); }
    void EndHide() { OnClosed(); }
    void ForceStatus(int value) { SetViewStatus(static_cast<Status>(value)); }

    static void Reflect(engine::FieldList<ManualView>& fields) { fields.Include<Corvane::UI::UIViewBase>(); }

protected:
    void OnShow() override
    {
        journal->push_back("OnShow");
        if (endsAtOnce)
            Loop();
    }
    void OnHide() override
    {
        journal->push_back("OnHide");
        if (endsAtOnce)
            OnClosed();
    }
    void OnLoop() override { journal->push_back("OnLoop"); }
};

// A view object with a canvas and a canvas group, as view templates carry them; either may be left out.
inline ManualView* MakeView(const std::string& name = "View", bool withCanvas = true, bool withGroup = true)
{
    engine::GameObject* object = engine::GameObject::Create(name);
    if (withCanvas)
        object->AddComponent<engine::Canvas>();
    if (withGroup)
        object->AddComponent<engine::CanvasGroup>();
    return object->AddComponent<ManualView>();
}

} // namespace CorvaneTest

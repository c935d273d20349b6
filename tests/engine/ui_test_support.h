// Shared pieces of the UI tests: an overlay canvas laid over the screen, rectangles placed in screen pixels, and a
// component that journals every pointer event it receives.
#pragma once

#include "engine/events/event_handlers.h"
#include "engine/events/pointer_event_data.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"

#include "tests/engine/engine_test_support.h"

#include <functional>
#include <string>
#include <utility>

namespace enginetest {

// A root overlay canvas with a raycaster; it covers the screen, so its children's rectangles are screen pixels.
inline engine::GameObject* MakeCanvas(const std::string& name = "Canvas")
{
    engine::GameObject* canvas = engine::RectTransform::CreateGameObject(name);
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    return canvas;
}

inline engine::RectTransform* RectOf(engine::GameObject* object)
{
    return dynamic_cast<engine::RectTransform*>(object->GetTransform());
}

// A child whose rectangle covers `area` of its parent counted from the parent's lower-left corner (the screen, under
// a root canvas), with an image as raycast target unless told otherwise.
inline engine::GameObject* MakeBox(engine::GameObject* parent, const std::string& name, const engine::Rect& area,
                                   bool withImage = true)
{
    engine::GameObject* box = engine::RectTransform::CreateGameObject(name, parent->GetTransform());
    engine::RectTransform* rect = RectOf(box);
    rect->SetAnchorMin(engine::Vector2(0, 0));
    rect->SetAnchorMax(engine::Vector2(0, 0));
    rect->SetPivot(engine::Vector2(0, 0));
    rect->SetSizeDelta(engine::Vector2(area.width, area.height));
    rect->SetAnchoredPosition(engine::Vector2(area.x, area.y));
    if (withImage)
        box->AddComponent<engine::Image>();
    return box;
}

// Writes "<tag>.<Handler>" for every UI event, then runs `action` with the handler's name, if set.
class PointerJournal : public engine::Behaviour,
                       public engine::IPointerEnterHandler,
                       public engine::IPointerExitHandler,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerClickHandler,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler,
                       public engine::IScrollHandler {
public:
    PointerJournal(Journal& journal, std::string tag) : m_journal(&journal), m_tag(std::move(tag)) {}

    std::function<void(const std::string& handler, engine::PointerEventData& data)> action;

    void OnPointerEnter(engine::PointerEventData& data) override { Note("OnPointerEnter", data); }
    void OnPointerExit(engine::PointerEventData& data) override { Note("OnPointerExit", data); }
    void OnPointerDown(engine::PointerEventData& data) override { Note("OnPointerDown", data); }
    void OnPointerUp(engine::PointerEventData& data) override { Note("OnPointerUp", data); }
    void OnPointerClick(engine::PointerEventData& data) override { Note("OnPointerClick", data); }
    void OnInitializePotentialDrag(engine::PointerEventData& data) override
    {
        Note("OnInitializePotentialDrag", data);
    }
    void OnBeginDrag(engine::PointerEventData& data) override { Note("OnBeginDrag", data); }
    void OnDrag(engine::PointerEventData& data) override { Note("OnDrag", data); }
    void OnEndDrag(engine::PointerEventData& data) override { Note("OnEndDrag", data); }
    void OnScroll(engine::PointerEventData& data) override { Note("OnScroll", data); }

private:
    void Note(const std::string& handler, engine::PointerEventData& data)
    {
        m_journal->push_back(m_tag + "." + handler);
        if (action)
            action(handler, data);
    }

    Journal* m_journal;
    std::string m_tag;
};

} // namespace enginetest

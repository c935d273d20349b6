// Internal to the engine: builds game objects from object documents (templates and scenes).
#pragma once

#include "engine/documents/field_traits.h"
#include "engine/documents/type_registry.h"
#include "engine/game_object.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

// An object document:
//   {"name": s, "id": n, "active": b, "layer": n,
//    "transform": {"id": n, "type": "RectTransform", "position": [x, y, z], "rotation": [x, y, z, w] | "euler":
//                  [x, y, z], "scale": [x, y, z], "anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"},
//    "components": [{"type": "Image", "id": n, "enabled": b, "fields": {...}}, ...],
//    "children": [<object document>, ...]}
// Every member is optional. Objects are made outside every scene, so nothing wakes while they are read.
class DocumentReader {
public:
    // Objects nested deeper fail the document: reading is recursive, and no stack takes any depth.
    static constexpr std::size_t MAX_DEPTH = 512;

    explicit DocumentReader(DocumentContext& context) : m_context(context) {}
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;
    // What was read of a failed document is destroyed.
    ~DocumentReader();

    // One root object with its children; `defaultName` when the document names none. Throws FieldError.
    std::unique_ptr<GameObject> ReadRoot(const nlohmann::json& document, const std::string& defaultName);
    // Several roots of one document (sharing its ids).
    std::vector<std::unique_ptr<GameObject>> ReadRoots(const nlohmann::json& documents);

private:
    struct PendingComponent {
        Component* component;
        const ComponentType* type;
        const nlohmann::json* document;
    };

    GameObject* ReadObject(const nlohmann::json& document, Transform* parent, const std::string& defaultName,
                           std::size_t depth);
    void ReadTransform(const nlohmann::json& document, Transform& transform);
    void ReadComponents(const nlohmann::json& components, GameObject& object);
    // Second pass, once every id of the document is known.
    void ReadPendingFields();
    std::vector<std::unique_ptr<GameObject>> Finish();

    DocumentContext& m_context;
    std::vector<std::unique_ptr<GameObject>> m_roots;
    std::vector<PendingComponent> m_pending;
};

// Destroys objects that never joined a scene or an operation, with their behaviours unregistered.
void DiscardDetached(std::unique_ptr<GameObject> root);

} // namespace engine::detail

// Object documents: objects, transforms and components first, then the fields, so ids may point forward.
#include "engine/documents/document_reader.h"

#include "engine/documents/type_registry.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/world.h"

#include <fmt/format.h>

namespace engine::detail {

namespace {

// Builds game objects from JSON documents in two passes. The first walks the tree recursively,
// creates each object with its transform, components and children, registers their ids with the
// context and queues each component with a pointer to its JSON. The second works through that
// queue and reads enabled flags and fields, once the ids are known. The JSON must therefore stay
// alive and unchanged until both passes are over. Roots wait in m_roots until they are handed out;
// if an error leaves earlier, the destructor discards them.
void RequireObject(const nlohmann::json& value, const char* what)
{
    if (!value.is_object())
        detail::ThrowFieldError(what, value);
}

// Objects, transforms and components all may carry an "id" that other fields of the document point to.
void ReadLocalId(const nlohmann::json& document, Object& target, DocumentContext& context)
{
    // Without an id nothing is registered, so no field can refer to this target by id.
    if (!document.contains("id"))
        return;
    std::int64_t id = 0;
    ReadMember(document, "id", id, context);
    context.AddLocal(id, &target);
}

} // namespace

void DiscardDetached(std::unique_ptr<GameObject> root)
{
    if (!root)
        return;
    // Destroy gets only a raw pointer, so ownership still has to go somewhere: the graveyard takes
    // it instead of the object being freed here.
    Object::Destroy(root.get());
    GetWorld().graveyard.push_back(std::move(root));
}

DocumentReader::~DocumentReader()
{
    for (std::unique_ptr<GameObject>& root : m_roots)
        DiscardDetached(std::move(root));
}

std::unique_ptr<GameObject> DocumentReader::ReadRoot(const nlohmann::json& document, const std::string& defaultName)
{
    ReadObject(document, nullptr, defaultName, 0);
    ReadPendingFields();
    // The list holds exactly one root here, because ReadObject adds to it only when the parent is
    // null and children pass their parent.
    return std::move(Finish().front());
}

std::vector<std::unique_ptr<GameObject>> DocumentReader::ReadRoots(const nlohmann::json& documents)
{
    if (!documents.is_array())
        detail::ThrowFieldError("an array of objects", documents);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        try {
            ReadObject(documents[i], nullptr, "GameObject", 0);
        } catch (const FieldError& error) {
            throw FieldError(fmt::format("root {0}: {1}", i, error.what()));
        }
    }
    ReadPendingFields();
    return Finish();
}

std::vector<std::unique_ptr<GameObject>> DocumentReader::Finish()
{
    std::vector<std::unique_ptr<GameObject>> roots;
    // The swap empties m_roots, so the destructor finds nothing to discard after a successful
    // read.
    roots.swap(m_roots);
    return roots;
}

GameObject* DocumentReader::ReadObject(const nlohmann::json& document, Transform* parent,
                                       const std::string& defaultName, std::size_t depth)
{
    RequireObject(document, "an object document");
    // Roots have depth 0, so depths 0 to 511 are accepted and an object at depth 512 fails the
    // document.
    if (depth >= MAX_DEPTH)
        throw FieldError(fmt::format("the objects are nested deeper than {0} levels", MAX_DEPTH));
    std::string name = defaultName;
    ReadMember(document, "name", name, m_context);
    const auto transformDocument = document.find("transform");
    // The kind of transform is settled before the object exists because creation takes the
    // transform as an argument. It stays null when the type is absent or "Transform".
    std::unique_ptr<Transform> transform;
    if (transformDocument != document.end()) {
        RequireObject(*transformDocument, "a transform document");
        std::string kind;
        ReadMember(*transformDocument, "type", kind, m_context);
        if (kind == "RectTransform")
            transform = std::make_unique<RectTransform>();
        else if (!kind.empty() && kind != "Transform")
            throw FieldError(fmt::format("\"{0}\": unknown transform type \"{1}\"", name, kind));
    }

    GameObject* object = nullptr;
    if (parent) {
        object = ObjectAccess::CreateWith(name, parent, std::move(transform));
    } else {
        // The root is stored before any more of its document is read, so a later error still
        // leaves it to the destructor. The raw pointer survives growth of the vector, since only
        // the owning pointers move.
        m_roots.push_back(ObjectAccess::CreateDetached(name, std::move(transform)));
        object = m_roots.back().get();
    }
    try {
        ReadLocalId(document, *object, m_context);
        bool active = true;
        ReadMember(document, "active", active, m_context);
        object->SetActive(active);
        int layer = 0;
        ReadMember(document, "layer", layer, m_context);
        object->SetLayer(layer);
        if (transformDocument != document.end())
            ReadTransform(*transformDocument, *object->GetTransform());
        if (const auto components = document.find("components"); components != document.end())
            ReadComponents(*components, *object);
    } catch (const FieldError& error) {
        throw FieldError(fmt::format("\"{0}\": {1}", name, error.what()));
    }
    // Children are read outside the try block above, so an error in a child is labelled with that
    // child's name and not again with each parent's.
    if (const auto children = document.find("children"); children != document.end()) {
        if (!children->is_array())
            throw FieldError(fmt::format("\"{0}\": \"children\" must be an array", name));
        for (const nlohmann::json& child : *children)
            ReadObject(child, object->GetTransform(), "GameObject", depth + 1);
    }
    return object;
}

void DocumentReader::ReadTransform(const nlohmann::json& document, Transform& transform)
{
    ReadLocalId(document, transform, m_context);
    // Each value starts as the transform's current one, so a member the document lacks is written
    // back unchanged.
    Vector3 position = transform.GetLocalPosition();
    ReadMember(document, "position", position, m_context);
    transform.SetLocalPosition(position);
    // When both are given, "euler" wins and "rotation" is not read.
    if (document.contains("euler")) {
        Vector3 euler;
        ReadMember(document, "euler", euler, m_context);
        transform.SetLocalEulerAngles(euler);
    } else {
        Quaternion rotation = transform.GetLocalRotation();
        ReadMember(document, "rotation", rotation, m_context);
        transform.SetLocalRotation(rotation);
    }
    Vector3 scale = transform.GetLocalScale();
    ReadMember(document, "scale", scale, m_context);
    transform.SetLocalScale(scale);

    auto* rect = dynamic_cast<RectTransform*>(&transform);
    if (!rect)
        return;
    Vector2 value = rect->GetAnchorMin();
    ReadMember(document, "anchorMin", value, m_context);
    rect->SetAnchorMin(value);
    value = rect->GetAnchorMax();
    ReadMember(document, "anchorMax", value, m_context);
    rect->SetAnchorMax(value);
    value = rect->GetPivot();
    ReadMember(document, "pivot", value, m_context);
    rect->SetPivot(value);
    value = rect->GetSizeDelta();
    ReadMember(document, "sizeDelta", value, m_context);
    rect->SetSizeDelta(value);
    // Needs the check because value still holds the size delta here; without it, a document
    // lacking this member would have its size delta set as the position.
    if (document.contains("anchoredPosition")) {
        ReadMember(document, "anchoredPosition", value, m_context);
        rect->SetAnchoredPosition(value);
    }
}

void DocumentReader::ReadComponents(const nlohmann::json& components, GameObject& object)
{
    if (!components.is_array())
        detail::ThrowFieldError("an array of components", components);
    for (const nlohmann::json& document : components) {
        RequireObject(document, "a component document");
        std::string typeName;
        ReadMember(document, "type", typeName, m_context);
        const ComponentType* type = ComponentTypes::Find(typeName);
        if (!type) {
            // Like a missing script: the object loads without it.
            Log::Warning(fmt::format("{0}: the component type \"{1}\" of '{2}' is not registered; it is left out.",
                                     m_context.Key(), typeName, object.GetName()));
            // Skips the id as well, so a reference to a component left out here finds no entry
            // from it.
            continue;
        }
        Component* component = object.AddComponent(type->Create());
        if (!component)
            throw FieldError(fmt::format("the component \"{0}\" cannot be added", typeName));
        ReadLocalId(document, *component, m_context);
        // Only the address of the JSON element is kept; it points into the caller's document, not
        // into a copy.
        m_pending.push_back({component, type, &document});
    }
}

void DocumentReader::ReadPendingFields()
{
    for (const PendingComponent& pending : m_pending) {
        const nlohmann::json& document = *pending.document;
        try {
            // The flag is set before the fields are read, and a document without "enabled" leaves
            // the component's state as it was created.
            if (const auto enabled = document.find("enabled"); enabled != document.end()) {
                bool value = true;
                FieldTraits<bool>::Read(*enabled, value, m_context);
                pending.type->SetEnabled(*pending.component, value);
            }
            if (const auto fields = document.find("fields"); fields != document.end())
                pending.type->ReadFields(*pending.component, *fields, m_context);
        } catch (const FieldError& error) {
            throw FieldError(fmt::format("\"{0}\" component {1}: {2}", pending.component->GetName(),
                                         pending.type->Name(), error.what()));
        }
    }
    m_pending.clear();
}

} // namespace engine::detail

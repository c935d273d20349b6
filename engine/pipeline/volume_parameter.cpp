// The run-time view of volume component fields: which declared member types are parameters.
#include "engine/pipeline/volume_parameter.h"

#include <functional>
#include <unordered_map>

namespace engine {

namespace {

using Caster = std::function<VolumeFieldValue(void*)>;

// Fields are turned into parameter pointers by a table of casters keyed by declared type. Each
// kind is entered twice, as a direct member and as a unique_ptr; the casts from void* are
// unchecked, so the key must match the member's exact type.
template <typename P>
void AddKind(std::unordered_map<std::type_index, Caster>& kinds)
{
    kinds.emplace(std::type_index(typeid(P)), [](void* member) {
        return VolumeFieldValue{VolumeFieldValue::Kind::Parameter, static_cast<P*>(member)};
    });
    kinds.emplace(std::type_index(typeid(std::unique_ptr<P>)), [](void* member) {
        // An empty pointer gives Null rather than Other, so a caller can tell an unset parameter
        // from a plain setting.
        P* held = static_cast<std::unique_ptr<P>*>(member)->get();
        return held ? VolumeFieldValue{VolumeFieldValue::Kind::Parameter, held}
                    : VolumeFieldValue{VolumeFieldValue::Kind::Null, nullptr};
    });
}

const std::unordered_map<std::type_index, Caster>& Kinds()
{
    // Lookup does not follow inheritance: ClampedFloatParameter needs its own entry although it
    // derives from FloatParameter, and a kind left out here would be reported as Other.
    static const std::unordered_map<std::type_index, Caster> kinds = [] {
        std::unordered_map<std::type_index, Caster> table;
        AddKind<FloatParameter>(table);
        AddKind<IntParameter>(table);
        AddKind<BoolParameter>(table);
        AddKind<Vector2Parameter>(table);
        AddKind<Vector3Parameter>(table);
        AddKind<Vector4Parameter>(table);
        AddKind<ColorParameter>(table);
        AddKind<TextureParameter>(table);
        AddKind<ClampedFloatParameter>(table);
        AddKind<MinFloatParameter>(table);
        AddKind<ClampedIntParameter>(table);
        return table;
    }();
    return kinds;
}

} // namespace

VolumeFieldValue AsVolumeParameter(const FieldAddress& field)
{
    const auto& kinds = Kinds();
    const auto found = kinds.find(field.type);
    if (found == kinds.end())
        return {};
    return found->second(field.pointer);
}

} // namespace engine

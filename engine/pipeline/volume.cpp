// Volumes, profiles and components: the instance profile is made by copying the shared one through its fields.
#include "engine/pipeline/volume.h"

#include "engine/documents/type_registry.h"

namespace engine {

// Components answer lookups by name through the type registry, and a volume makes its own profile
// from the shared one through the profile's field list, on the first GetProfile call.
VolumeComponent::VolumeComponent() = default;

VolumeComponent::~VolumeComponent() = default;

std::string VolumeComponent::TypeName() const
{
    // The object is polymorphic, so typeid gives the most derived class, such as Bloom, even when
    // called through the base. An unregistered class yields an empty name.
    const ScriptableObjectType* type = ScriptableObjectTypes::Find(std::type_index(typeid(*this)));
    return type ? type->Name() : std::string();
}

std::optional<VolumeFieldValue> VolumeComponent::FindField(std::string_view name)
{
    const ScriptableObjectType* type = ScriptableObjectTypes::Find(std::type_index(typeid(*this)));
    if (!type)
        return std::nullopt;
    const std::optional<FieldAddress> field = type->FindField(*this, name);
    if (!field)
        return std::nullopt;
    return AsVolumeParameter(*field);
}

void VolumeComponent::Reflect(FieldList<VolumeComponent>& fields) { fields.Add("active", &VolumeComponent::m_active); }

VolumeProfile::VolumeProfile() = default;

VolumeProfile::~VolumeProfile() = default;

std::unique_ptr<VolumeProfile> VolumeProfile::Clone() const
{
    auto copy = std::make_unique<VolumeProfile>();
    // The field list holds only the components, so the name has to be carried over separately.
    FieldsOf<VolumeProfile>().Copy(*this, *copy);
    copy->SetName(GetName());
    return copy;
}

void VolumeProfile::Reflect(FieldList<VolumeProfile>& fields) { fields.Add("components", &VolumeProfile::m_components); }

Volume::Volume() = default;

Volume::~Volume() = default;

VolumeProfile* Volume::GetProfile()
{
    // Once the copy exists it is kept: neither a new shared profile nor later edits to the old one
    // show up in it.
    if (!m_profile) {
        const VolumeProfile* shared = m_sharedProfile.Get();
        m_profile = shared ? shared->Clone() : std::make_unique<VolumeProfile>();
    }
    return m_profile.get();
}

void Volume::Reflect(FieldList<Volume>& fields)
{
    fields.Add("sharedProfile", &Volume::m_sharedProfile)
        .Add("isGlobal", &Volume::m_isGlobal)
        .Add("weight", &Volume::m_weight)
        .Add("priority", &Volume::m_priority);
}

} // namespace engine

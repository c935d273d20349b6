// Post-processing volumes: a volume holds a profile, an ordered list of volume components, each with an active flag
// and typed parameters. The volume's own profile is a copy of its shared profile asset, made on first access.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/documents/owned_object_field.h"
#include "engine/documents/scriptable_object.h"
#include "engine/pipeline/volume_parameter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class VolumeComponent : public ScriptableObject {
public:
    ~VolumeComponent() override;

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // The name its class is registered under, which is the class's name without namespace.
    std::string TypeName() const;
    // The serialised field of that name, as a parameter, an empty optional parameter or something else; nullopt
    // when the class has no such field.
    std::optional<VolumeFieldValue> FindField(std::string_view name);

    // "active".
    static void Reflect(FieldList<VolumeComponent>& fields);

protected:
    VolumeComponent();

private:
    bool m_active = true;
};

class VolumeProfile final : public ScriptableObject {
public:
    VolumeProfile();
    ~VolumeProfile() override;

    const std::vector<std::unique_ptr<VolumeComponent>>& GetComponents() const { return m_components; }
    // Appends a new component and returns it.
    template <typename T>
    T* Add()
    {
        auto component = std::make_unique<T>();
        T* added = component.get();
        m_components.push_back(std::move(component));
        return added;
    }
    // A deep copy: the same components, parameters and flags, owned by the copy.
    std::unique_ptr<VolumeProfile> Clone() const;

    // "components": [{"type": "Bloom", "active": true, "intensity": 0.5, ...}]. Registered as "VolumeProfile".
    static void Reflect(FieldList<VolumeProfile>& fields);

private:
    std::vector<std::unique_ptr<VolumeComponent>> m_components;
};

class Volume final : public Behaviour {
public:
    Volume();
    ~Volume() override;

    VolumeProfile* GetSharedProfile() const { return m_sharedProfile.Get(); }
    void SetSharedProfile(VolumeProfile* profile) { m_sharedProfile = Ref<VolumeProfile>(profile); }
    // The volume's own profile: on first access a copy of the shared profile (an empty one without), which the volume
    // owns; changes to it never reach the shared asset.
    VolumeProfile* GetProfile();
    bool HasInstantiatedProfile() const { return m_profile != nullptr; }

    bool IsGlobal() const { return m_isGlobal; }
    float GetWeight() const { return m_weight; }
    float GetPriority() const { return m_priority; }

    // "sharedProfile", "isGlobal", "weight", "priority". Registered as "Volume".
    static void Reflect(FieldList<Volume>& fields);

private:
    Ref<VolumeProfile> m_sharedProfile;
    std::unique_ptr<VolumeProfile> m_profile;
    bool m_isGlobal = true;
    float m_weight = 1.0f;
    float m_priority = 0.0f;
};

} // namespace engine

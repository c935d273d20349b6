// BatchMeshMaterialMap: the component on a converted renderer's object that names, per submesh, the instance that
// draws it: group index × MESH_MATERIAL_OFFSET + index within the group.
#pragma once

#include "engine/component.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Corvane::SceneManagement::Jobs {

class BatchMeshMaterialMap final : public engine::Component {
public:
    static constexpr int MESH_MATERIAL_OFFSET = 1000000;
    // The entry of a submesh that got no instance; never a valid identifier.
    static constexpr int SKIPPED = -1;

    BatchMeshMaterialMap();
    ~BatchMeshMaterialMap() override;

    // One entry per submesh of the renderer; SKIPPED for a submesh that got no instance.
    const std::vector<int>& CombinedIDs() const { return m_combinedIDs; }
    void SetCombinedIDs(std::vector<int> ids) { m_combinedIDs = std::move(ids); }
    void SetCombinedID(std::size_t submesh, int id) { m_combinedIDs.at(submesh) = id; }

    // The schedule whose groups the identifiers index, as that schedule's unique number.
    std::uint64_t ScheduleId() const { return m_scheduleId; }
    void SetScheduleId(std::uint64_t id) { m_scheduleId = id; }

    static int GroupOf(int combinedId) { return combinedId / MESH_MATERIAL_OFFSET; }
    static int IndexOf(int combinedId) { return combinedId % MESH_MATERIAL_OFFSET; }

private:
    std::vector<int> m_combinedIDs;
    std::uint64_t m_scheduleId = 0;
};

} // namespace Corvane::SceneManagement::Jobs

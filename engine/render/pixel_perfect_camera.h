// PixelPerfectCamera: the 2D camera's pixel-perfect settings beside a Camera; only stored, nothing is rendered by it.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

namespace engine {

class PixelPerfectCamera final : public Behaviour {
public:
    PixelPerfectCamera();
    ~PixelPerfectCamera() override;

    // Sprite pixels per world unit.
    int GetAssetsPerUnit() const { return m_assetsPerUnit; }
    void SetAssetsPerUnit(int assetsPerUnit) { m_assetsPerUnit = assetsPerUnit; }

    // "assetsPerUnit". Registered as "PixelPerfectCamera".
    static void Reflect(FieldList<PixelPerfectCamera>& fields);

private:
    int m_assetsPerUnit = 100;
};

} // namespace engine

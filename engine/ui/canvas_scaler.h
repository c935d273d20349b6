// CanvasScaler: the fields by which a canvas is scaled to the screen; nothing here computes a layout.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

namespace engine {

class CanvasScaler final : public Behaviour {
public:
    CanvasScaler();
    ~CanvasScaler() override;

    // 0 matches the reference width, 1 the reference height, values between blend the two.
    float GetMatchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }
    float GetScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }

    // "matchWidthOrHeight", "scaleFactor". Registered as "CanvasScaler".
    static void Reflect(FieldList<CanvasScaler>& fields);

private:
    float m_matchWidthOrHeight = 0.0f;
    float m_scaleFactor = 1.0f;
};

} // namespace engine

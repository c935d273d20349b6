// TrailRenderer: a renderer that leaves a trail behind a moving object; here only its emission and lifetime.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
public:
    TrailRenderer();
    ~TrailRenderer() override;

    bool IsEmitting() const { return m_emitting; }
    void SetEmitting(bool emitting) { m_emitting = emitting; }
    // Seconds a trail point lives.
    float GetTime() const { return m_time; }
    void SetTime(float seconds) { m_time = seconds; }
    // Removes every trail point; counted for tests.
    void Clear() { ++m_clearCount; }
    int GetClearCount() const { return m_clearCount; }

    // The Renderer fields and "emitting", "time". Registered as "TrailRenderer".
    static void Reflect(FieldList<TrailRenderer>& fields);

private:
    bool m_emitting = true;
    float m_time = 5.0f;
    int m_clearCount = 0;
};

} // namespace engine

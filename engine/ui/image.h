// Image: a UI graphic that shows a sprite.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    Image();
    ~Image() override;

    Sprite* GetSprite() const { return m_sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_sprite = Ref<Sprite>(sprite); }
    bool GetPreserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve) { m_preserveAspect = preserve; }
    // How much of a filled image shows, 0 to 1 (values outside are clamped).
    float GetFillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);

    // The Graphic fields and "sprite", "preserveAspect", "fillAmount". Registered as "Image".
    static void Reflect(FieldList<Image>& fields);

private:
    Ref<Sprite> m_sprite;
    bool m_preserveAspect = false;
    float m_fillAmount = 1.0f;
};

} // namespace engine

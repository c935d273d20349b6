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

    // The Graphic fields and "sprite", "preserveAspect". Registered as "Image".
    static void Reflect(FieldList<Image>& fields);

private:
    Ref<Sprite> m_sprite;
    bool m_preserveAspect = false;
};

} // namespace engine

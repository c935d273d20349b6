// ISceneModifier: late per-frame work on a scene arrangement's batches, after the collecting jobs have completed
// and before the batches are drawn.
#pragma once

namespace Corvane::SceneManagement {
class SceneArrangement;
}

namespace Corvane::SceneManagement::Modifier {

class ISceneModifier {
public:
    virtual ~ISceneModifier() = default;
    virtual void Update(SceneArrangement& arrangement) = 0;
};

} // namespace Corvane::SceneManagement::Modifier

// IRecyclable: a component told first when its instance is given back through AssetService::Recycle.
#pragma once

namespace Corvane::Asset {

class IRecyclable {
public:
    virtual ~IRecyclable() = default;
    virtual void OnRecycle() = 0;
};

} // namespace Corvane::Asset

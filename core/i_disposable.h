// The disposal contract of objects whose owner releases them explicitly.
#pragma once

namespace Corvane {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace Corvane

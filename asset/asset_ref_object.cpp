// The counting and status rules of a cache entry.
#include "asset/asset_ref_object.h"

#include "engine/time.h"

namespace Corvane::Asset {

void AssetRefObject::SetStatus(AssetStatus status)
{
    m_status = status;
    OnStatusChanged.Invoke(*this);
}

int AssetRefObject::Release()
{
    --m_refCount;
    if (m_refCount <= 0)
        ZeroRefTimeStart = engine::Time::GetTime();
    return m_refCount;
}

} // namespace Corvane::Asset

// CatalogHandle: the caller's view of one catalogue operation.
#include "engine/catalog/catalog_handle.h"

#include "engine/catalog/catalog_operation.h"
#include "engine/log.h"

namespace engine {

using detail::CatalogOperation;

namespace {

// Forwards each call to the shared operation, with a neutral answer when the handle names none.
// Result, reference count, subscribing, waiting and reference changes need an operation that is
// not yet released. Status, name, error and ids stay readable after the release, because the
// handle's shared_ptr keeps the operation object alive, though not what it loaded.
const std::string& Empty()
{
    // The accessors return references, so the fallback string has to outlive the call.
    static const std::string empty;
    return empty;
}

bool Live(const std::shared_ptr<CatalogOperation>& operation)
{
    return operation && operation->GetState() != CatalogOperation::State::Released;
}

} // namespace

bool CatalogHandle::IsValid() const { return Live(m_operation); }

bool CatalogHandle::IsDone() const
{
    // Released counts as done, so polling ends even when the operation was released before it
    // loaded; Status is then still None.
    return m_operation && (m_operation->GetState() == CatalogOperation::State::Done ||
                           m_operation->GetState() == CatalogOperation::State::Released);
}

CatalogStatus CatalogHandle::Status() const { return m_operation ? m_operation->Status() : CatalogStatus::None; }

Object* CatalogHandle::Result() const { return Live(m_operation) ? m_operation->Result() : nullptr; }

float CatalogHandle::PercentComplete() const { return IsDone() ? 1.0f : 0.0f; }

const std::string& CatalogHandle::DebugName() const { return m_operation ? m_operation->DebugName() : Empty(); }

const std::string& CatalogHandle::Error() const { return m_operation ? m_operation->Error() : Empty(); }

CallbackToken CatalogHandle::Completed(CompletedCallback callback)
{
    return Live(m_operation) ? m_operation->Subscribe(std::move(callback)) : 0;
}

bool CatalogHandle::RemoveCompleted(CallbackToken token) { return m_operation && m_operation->Unsubscribe(token); }

void CatalogHandle::WaitForCompletion()
{
    if (Live(m_operation))
        m_operation->Wait();
}

void CatalogHandle::Acquire()
{
    // A released operation cannot be revived: its count reached 0 and it has left the catalogue.
    if (!Live(m_operation)) {
        Log::Error("CatalogHandle::Acquire: the handle names no live operation.");
        return;
    }
    m_operation->Acquire();
}

void CatalogHandle::Release()
{
    if (!Live(m_operation)) {
        Log::Error("CatalogHandle::Release: the handle names no live operation.");
        return;
    }
    m_operation->Release();
}

int CatalogHandle::ReferenceCount() const { return Live(m_operation) ? m_operation->ReferenceCount() : 0; }

std::int32_t CatalogHandle::IdentityHash() const { return m_operation ? m_operation->IdentityHash() : 0; }

// Ids start at 1, which leaves 0 free for the empty handle.
std::uint64_t CatalogHandle::OperationId() const { return m_operation ? m_operation->Id() : 0; }

} // namespace engine

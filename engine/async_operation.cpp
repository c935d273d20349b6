// Completion and failure of asynchronous operations.
#include "engine/async_operation.h"

namespace engine {

void AsyncOperation::ThrowIfFailed() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

void AsyncOperation::Complete() { m_done = true; }

void AsyncOperation::Fail(std::exception_ptr error)
{
    if (m_done)
        return;
    m_error = std::move(error);
    m_done = true;
}

} // namespace engine

// An operation that finishes later on the main thread, with success or an exception; routines can await it.
#pragma once

#include <exception>

namespace engine {

class AsyncOperation {
public:
    bool IsDone() const { return m_done; }
    bool IsFailed() const { return m_error != nullptr; }
    std::exception_ptr GetError() const { return m_error; }
    // 0 until done, then 1.
    float GetProgress() const { return m_done ? 1.0f : 0.0f; }
    // Rethrows the failure, if any; a routine awaiting the operation calls it when the wait ends.
    void ThrowIfFailed() const;

    // The first Complete or Fail wins; later calls do nothing.
    void Complete();
    void Fail(std::exception_ptr error);

private:
    bool m_done = false;
    std::exception_ptr m_error;
};

} // namespace engine

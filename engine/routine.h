// Resumable routines: C++20 coroutines that the frame loop resumes when what they wait for has happened.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
struct RoutineRecord;
}

// co_await one of these inside a Routine. Every wait ends in a later frame than the one it starts in, except
// WaitForEndOfFrame started before the current frame's end-of-frame step.
struct WaitForNextFrame {};
struct WaitForSeconds {
    float seconds = 0.0f; // scaled game time
};
struct WaitForEndOfFrame {};
struct WaitUntil {
    std::function<bool()> predicate; // asked once per frame; an empty one fails the routine
    bool IsDone() const { return predicate(); }
};

// Anything that can say it is done can be awaited, by reference, by value or through a pointer (std::shared_ptr).
// If it also has ThrowIfFailed(), that is called when the wait ends, so a failure surfaces in the routine.
template <typename T>
concept Waitable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};
template <typename P>
concept WaitablePointer = !Waitable<P> && requires(const P& p) {
    { (*p).IsDone() } -> std::convertible_to<bool>;
};

enum class RoutineWait : std::uint8_t { NotStarted, NextFrame, Seconds, EndOfFrame, Condition };

template <typename Op>
struct ConditionAwaiter;

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::NotStarted;
        std::int64_t readyFrame = 0;      // the first frame in which the wait may end
        double readyTime = 0.0;           // for Seconds
        std::int64_t readyEndOfFrame = 0; // for EndOfFrame: the end-of-frame step that ends it
        bool (*condition)(void*) = nullptr;
        void* conditionContext = nullptr;
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        std::suspend_always await_transform(WaitForNextFrame) noexcept;
        std::suspend_always await_transform(WaitForSeconds wait) noexcept;
        std::suspend_always await_transform(WaitForEndOfFrame) noexcept;
        template <typename Op>
            requires Waitable<std::remove_cvref_t<Op>> || WaitablePointer<std::remove_cvref_t<Op>>
        ConditionAwaiter<Op> await_transform(Op&& op)
        {
            return ConditionAwaiter<Op>{std::forward<Op>(op)};
        }

        void WaitFor(bool (*poll)(void*), void* context) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is discarded with its frame.
    ~Routine();

private:
    friend class Behaviour;

    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle Release() { return std::exchange(m_handle, {}); }

    Handle m_handle;
};

template <typename Op>
struct ConditionAwaiter {
    Op op; // a reference for an lvalue, the value itself for a temporary

    decltype(auto) Target()
    {
        if constexpr (Waitable<std::remove_cvref_t<Op>>)
            return (op);
        else
            return (*op);
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) noexcept { handle.promise().WaitFor(&Poll, this); }
    void await_resume()
    {
        using Target_t = std::remove_reference_t<decltype(std::declval<ConditionAwaiter&>().Target())>;
        if constexpr (requires(Target_t& t) { t.ThrowIfFailed(); })
            Target().ThrowIfFailed();
    }

    static bool Poll(void* self) { return static_cast<ConditionAwaiter*>(self)->Target().IsDone(); }
};

// Names one started routine. Copyable; holding it keeps nothing alive.
class RoutineHandle {
public:
    RoutineHandle() = default;

    // True for an empty handle and for a routine that ended, failed or was stopped.
    bool IsDone() const;

private:
    friend class Behaviour;

    explicit RoutineHandle(std::weak_ptr<detail::RoutineRecord> record) : m_record(std::move(record)) {}

    std::weak_ptr<detail::RoutineRecord> m_record;
};

} // namespace engine

// The routine scheduler: starts routines, resumes them in the frame's routine steps, stops them.
#include "engine/routine.h"

#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

using detail::GetWorld;
using detail::RoutineRecord;

std::suspend_always Routine::promise_type::await_transform(WaitForNextFrame) noexcept
{
    wait = RoutineWait::NextFrame;
    readyFrame = Time::GetFrameCount() + 1;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds seconds) noexcept
{
    wait = RoutineWait::Seconds;
    readyFrame = Time::GetFrameCount() + 1;
    readyTime = Time::GetTimeAsDouble() + static_cast<double>(seconds.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) noexcept
{
    wait = RoutineWait::EndOfFrame;
    readyEndOfFrame = GetWorld().endOfFrameSteps + 1;
    return {};
}

void Routine::promise_type::WaitFor(bool (*poll)(void*), void* context) noexcept
{
    wait = RoutineWait::Condition;
    readyFrame = Time::GetFrameCount() + 1;
    condition = poll;
    conditionContext = context;
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (m_handle)
        m_handle.destroy();
}

bool RoutineHandle::IsDone() const
{
    const std::shared_ptr<RoutineRecord> record = m_record.lock();
    return !record || record->finished;
}

namespace detail {

namespace {

void Finish(RoutineRecord& record)
{
    if (record.finished)
        return;
    record.finished = true;
    if (record.owner)
        BehaviourAccess::AddRoutineCount(*record.owner, -1);
    record.owner = nullptr;
    GetWorld().routinesFinished = true;
    // A routine stopped from inside its own step loses its frame when the step returns.
    if (!record.running && record.handle) {
        record.handle.destroy();
        record.handle = {};
    }
}

// Ends a routine whose frame was kept while it ran, logging what made it fail.
void Retire(RoutineRecord& record, std::exception_ptr error)
{
    record.handle.destroy();
    record.handle = {};
    Finish(record);
    if (error)
        Log::Exception(error);
}

void Resume(const std::shared_ptr<RoutineRecord>& keep)
{
    RoutineRecord& record = *keep;
    record.running = true;
    record.handle.resume();
    record.running = false;
    std::exception_ptr error = record.handle.promise().error;
    if (error || record.handle.done() || record.finished)
        Retire(record, error);
}

bool IsReady(const Routine::promise_type& promise, std::int64_t frame, double now)
{
    switch (promise.wait) {
    case RoutineWait::NextFrame:
        return frame >= promise.readyFrame;
    case RoutineWait::Seconds:
        return frame >= promise.readyFrame && now >= promise.readyTime;
    case RoutineWait::Condition:
        return frame >= promise.readyFrame && promise.condition(promise.conditionContext);
    case RoutineWait::NotStarted:
    case RoutineWait::EndOfFrame:
        break;
    }
    return false;
}

// The condition lives in the routine's frame and may stop its own routine (or end its owner): the frame stays until
// it returns, and a routine stopped meanwhile is not resumed. A failing condition ends its routine like a failing step.
bool Poll(RoutineRecord& record, std::int64_t frame, double now)
{
    record.running = true;
    bool ready = false;
    std::exception_ptr error;
    try {
        ready = IsReady(record.handle.promise(), frame, now);
    } catch (...) {
        error = std::current_exception();
    }
    record.running = false;
    if (error || record.finished) {
        Retire(record, error);
        return false;
    }
    return ready;
}

} // namespace

RoutineRecord::~RoutineRecord()
{
    if (handle)
        handle.destroy();
}

std::shared_ptr<RoutineRecord> StartRoutine(Behaviour& owner, Routine::Handle handle)
{
    auto record = std::make_shared<RoutineRecord>();
    record->handle = handle;
    record->owner = &owner;
    BehaviourAccess::AddRoutineCount(owner, 1);
    GetWorld().routines.push_back(record);
    Resume(record);
    return record;
}

void StopRoutine(RoutineRecord& record) { Finish(record); }

void StopRoutinesOf(const Behaviour& owner)
{
    // Index-based: a stop can run while a routine step is appending to the list.
    std::vector<std::shared_ptr<RoutineRecord>>& routines = GetWorld().routines;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        if (routines[i]->owner == &owner)
            Finish(*routines[i]);
    }
}

void StopAllRoutines()
{
    std::vector<std::shared_ptr<RoutineRecord>>& routines = GetWorld().routines;
    for (std::size_t i = 0; i < routines.size(); ++i)
        Finish(*routines[i]);
}

void ResumeRoutines()
{
    std::vector<std::shared_ptr<RoutineRecord>>& routines = GetWorld().routines;
    const std::int64_t frame = Time::GetFrameCount();
    const double now = Time::GetTimeAsDouble();
    // Routines started during the pass have run their first step and wait for a later frame.
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineRecord> record = routines[i];
        if (record->finished || record->running)
            continue;
        if (Poll(*record, frame, now))
            Resume(record);
    }
    CompactRoutines();
}

void ResumeEndOfFrameRoutines()
{
    World& world = GetWorld();
    const std::int64_t step = ++world.endOfFrameSteps;
    const std::size_t count = world.routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineRecord> record = world.routines[i];
        if (record->finished || record->running)
            continue;
        const Routine::promise_type& promise = record->handle.promise();
        if (promise.wait == RoutineWait::EndOfFrame && promise.readyEndOfFrame <= step)
            Resume(record);
    }
    CompactRoutines();
}

void CompactRoutines()
{
    World& world = GetWorld();
    if (!world.routinesFinished)
        return;
    std::erase_if(world.routines, [](const std::shared_ptr<RoutineRecord>& record) { return record->finished; });
    world.routinesFinished = false;
}

} // namespace detail

} // namespace engine

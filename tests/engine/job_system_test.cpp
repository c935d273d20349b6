// The job system: runs on other threads, completion makes the job's writes visible, fences are reusable, failures
// are logged; native containers refuse indexes outside them.
#include "tests/support/log_capture.h"

#include "engine/jobs/job_system.h"
#include "engine/jobs/native_array.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using engine::JobFence;
using engine::JobHandle;
using engine::JobSystem;

// Sums its slice into `result` and notes the thread it ran on.
class SumJob final : public engine::IJob {
public:
    explicit SumJob(std::vector<int> values) : m_values(std::move(values)) {}
    void Execute() override
    {
        result = 0;
        for (int value : m_values)
            result += value;
        thread = std::this_thread::get_id();
    }
    long long result = -1;
    std::thread::id thread;

private:
    std::vector<int> m_values;
};

class ThrowingJob final : public engine::IJob {
public:
    void Execute() override { throw std::runtime_error("job failed on purpose"); }
};

TEST(JobSystemTest, ManyJobsRunOnWorkersAndCompleteWithTheirResults)
{
    constexpr int JOBS = 64;
    std::vector<std::unique_ptr<SumJob>> jobs;
    std::array<JobFence, JOBS> fences;
    std::vector<JobHandle> handles;
    for (int i = 0; i < JOBS; ++i) {
        jobs.push_back(std::make_unique<SumJob>(std::vector<int>(1000 + i, 1)));
        handles.push_back(JobSystem::Schedule(*jobs.back(), fences[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < JOBS; ++i) {
        handles[static_cast<std::size_t>(i)].Complete();
        EXPECT_TRUE(handles[static_cast<std::size_t>(i)].IsCompleted());
        // Read after Complete without any lock: the completion orders the job's writes before this read.
        EXPECT_EQ(jobs[static_cast<std::size_t>(i)]->result, 1000 + i);
        EXPECT_NE(jobs[static_cast<std::size_t>(i)]->thread, std::this_thread::get_id());
    }
    EXPECT_GE(JobSystem::GetWorkerCount(), 1);
    EXPECT_NE(std::string(JobSystem::BackendName()), "");
}

TEST(JobSystemTest, AFenceIsReusedRunAfterRunAndADefaultHandleIsComplete)
{
    SumJob job(std::vector<int>(10, 2));
    JobFence fence;
    for (int run = 0; run < 100; ++run) {
        job.result = -1;
        const JobHandle handle = JobSystem::Schedule(job, fence);
        // Scheduling the same fence again first waits for the run in flight, so no two runs overlap.
        const JobHandle again = JobSystem::Schedule(job, fence);
        again.Complete();
        handle.Complete();
        EXPECT_EQ(job.result, 20);
    }
    JobHandle none;
    EXPECT_TRUE(none.IsCompleted());
    none.Complete();
}

TEST(JobSystemTest, AFailingJobIsLoggedAndStillCompletes)
{
    CorvaneTest::LogCapture log;
    ThrowingJob job;
    JobFence fence;
    JobSystem::Schedule(job, fence).Complete();
    EXPECT_TRUE(fence.IsDone());
    // Entries from other threads reach the capture at once: it listens on every thread.
    EXPECT_EQ(log.Count(engine::LogType::Exception, "job failed on purpose"), 1);
}

TEST(JobSystemTest, TheWorkerCountChangesBetweenRuns)
{
    SumJob job(std::vector<int>(5, 3));
    JobFence fence;
    for (int workers : {1, 3, 2}) {
        JobSystem::SetWorkerCount(workers);
        EXPECT_EQ(JobSystem::GetWorkerCount(), workers);
        JobSystem::Schedule(job, fence).Complete();
        EXPECT_EQ(job.result, 15);
    }
    JobSystem::SetWorkerCount(0);
    EXPECT_EQ(JobSystem::GetWorkerCount(), 1);
}

TEST(NativeContainerTest, ArraysAndListsRefuseIndexesOutsideThemAndAccessAfterDispose)
{
    const std::array<int, 3> source{1, 2, 3};
    engine::NativeArray<int> array(source, engine::Allocator::Persistent);
    ASSERT_TRUE(array.IsCreated());
    array[1] = 20;
    EXPECT_EQ(array[1], 20);
    EXPECT_EQ(array.AsSpan().size(), 3u);
    EXPECT_THROW((void)array[3], std::out_of_range);
    array.Dispose();
    array.Dispose();
    EXPECT_FALSE(array.IsCreated());
    EXPECT_THROW((void)array[0], std::out_of_range);
    EXPECT_TRUE(array.AsSpan().empty());

    engine::NativeList<int> list(2, engine::Allocator::Persistent);
    list.AddNoResize(7);
    list.AddNoResize(8);
    EXPECT_EQ(list[1], 8);
    EXPECT_THROW((void)list[2], std::out_of_range);
    EXPECT_THROW(list.AddNoResize(9), std::out_of_range); // its room is fixed
    EXPECT_EQ(list.Length(), 2u);
    list.Clear();
    const std::array<int, 3> three{4, 5, 6};
    EXPECT_THROW(list.AddRangeNoResize(three), std::out_of_range); // all or nothing
    EXPECT_EQ(list.Length(), 0u);
    list.AddRangeNoResize(std::span<const int>(three).first(2));
    EXPECT_EQ(list[1], 5);
    list.Clear();
    EXPECT_EQ(list.Length(), 0u);
    EXPECT_EQ(list.Capacity(), 2u);
    list.Dispose();
    EXPECT_FALSE(list.IsCreated());
    EXPECT_THROW(list.AddNoResize(1), std::out_of_range);
}

} // namespace

// A few worker threads for background work (file saves, reads, uploads); they never touch engine objects.
#pragma once

#include <functional>

namespace engine {

class ThreadPool {
public:
    // Runs the item on a worker thread; an exception it throws is logged at exception level.
    static void QueueUserWorkItem(std::function<void()> item);
    // Waits until every item queued so far, and every item those queue, has finished. Not from a worker thread.
    static void Drain();
    static int GetWorkerCount();
};

} // namespace engine

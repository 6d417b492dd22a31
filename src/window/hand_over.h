#pragma once
// Calls that worker threads hand to the user-interface thread. A worker posts a call with the
// copies it needs; the call runs on the thread of this object, in the order posted. The queue
// has its own lock, so what a worker wrote before posting is visible to the call (also to
// ThreadSanitizer, which cannot see the locks inside an uninstrumented Qt).
//
// Every worker that may post must have ended before the object goes; calls still queued then
// are dropped.

#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

class HandOver : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Any thread.
    void post(std::function<void()> call);

private:
    Q_INVOKABLE void runPosted();

    std::mutex m_lock;
    std::vector<std::function<void()>> m_calls;
};

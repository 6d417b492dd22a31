#include "window/hand_over.h"

#include <QMetaObject>
#include <utility>

void HandOver::post(std::function<void()> call) {
    bool first = false;
    {
        std::lock_guard guard(m_lock);
        first = m_calls.empty();
        m_calls.push_back(std::move(call));
    }
    // One wake-up for a batch; invoked by name, so that the event carries no data of ours.
    if (first) QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void HandOver::runPosted() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard guard(m_lock);
        calls.swap(m_calls);
    }
    for (const std::function<void()>& call : calls) call();
}

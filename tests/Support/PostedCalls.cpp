#include "Support/PostedCalls.h"

#include <QMetaObject>
#include <QObject>
#include <QTest>

namespace PostedCalls {

bool runThoseAlreadyPosted(int timeoutMs)
{
    // Dropped with the context should the wait give up first.
    QObject context;
    bool reached = false;
    QMetaObject::invokeMethod(
        &context, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, timeoutMs);
}

} // namespace PostedCalls

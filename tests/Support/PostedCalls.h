#pragma once

// Calls posted to objects of one thread (queued signals, queued
// QMetaObject::invokeMethod, zero-time QTimer::singleShot) run in the order
// they were posted.
namespace PostedCalls {

// Lets the event loop run until every call this thread's objects had been
// posted before this one has run: a test that checks that a posted call
// changed nothing waits exactly as long as that takes. False when that
// took longer than the timeout.
[[nodiscard]] bool runThoseAlreadyPosted(int timeoutMs = 20000);

} // namespace PostedCalls

#pragma once

#include <QString>

// What a launch that finds its notes store held by a running instance shows
// while it waits for that instance to answer, and what it says when it
// cannot keep the store to itself. The real ones are windows;
// tests record them.
class LaunchPrompts
{
public:
    virtual ~LaunchPrompts() = default;

    // The running instance has not answered for a while: say that this
    // launch waits for it (and let the user stop waiting).
    virtual void showWaiting() = 0;
    virtual void hideWaiting() = 0;
    // What the running instance holds from this launch when the launch
    // gives up on it: nothing, a request to show its window (a launch
    // without files), or the files, which it takes once it answers again.
    enum class HandedOver { nothing, windowRequest, files };
    // It never answered: this launch ends without opening the store.
    virtual void showNotAnswering(HandedOver handedOver) = 0;
    // Neither the store's lock file (lockPath, unusable for `reason`) nor
    // the socket can be had: this launch ends without opening the store.
    virtual void showUnguarded(const QString &lockPath, const QString &reason) = 0;
};

#pragma once

#include "Library/SidebarController.h"
#include "Library/SidebarReadWorker.h"
#include "Library/SidebarViewModel.h"
#include "Support/RequestThreadSettling.h"

// Looks into the sidebar's controller, model and reading thread from a
// test.
class SidebarProbe
{
public:
    // Whether a refresh waits to start or its answer has not come back.
    static bool isRefreshPending(const SidebarController &controller)
    {
        return controller.m_refreshTimer.isActive() || controller.m_model.readPending();
    }

    // The thread the parts are read on, if it could be started.
    static SidebarReadWorker *readWorker(const SidebarViewModel &model)
    {
        return model.m_worker.get();
    }

    // Returns once every read asked for so far has run, and its answer,
    // taken or dropped, has reached this thread.
    static bool settle(SidebarReadWorker &worker) { return ::settle(worker.m_thread); }
};

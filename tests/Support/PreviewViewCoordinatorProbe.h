#pragma once

#include "Preview/PreviewViewCoordinator.h"

#include <QString>

#include <optional>

// Looks into a PreviewViewCoordinator from a test: what it loaded last and
// what it holds back until the page has loaded.
class PreviewViewCoordinatorProbe
{
public:
    static const QString &lastFullHTML(const PreviewViewCoordinator &coordinator)
    {
        return coordinator.m_lastFullHTML;
    }
    static const QString &lastBody(const PreviewViewCoordinator &coordinator)
    {
        return coordinator.m_lastBody;
    }
    static bool initialLoadDone(const PreviewViewCoordinator &coordinator)
    {
        return coordinator.m_initialLoadDone;
    }
    static const std::optional<QString> &pendingBody(const PreviewViewCoordinator &coordinator)
    {
        return coordinator.m_pendingBody;
    }
    static const std::optional<double> &pendingScrollPercent(
        const PreviewViewCoordinator &coordinator)
    {
        return coordinator.m_pendingScrollPercent;
    }
};

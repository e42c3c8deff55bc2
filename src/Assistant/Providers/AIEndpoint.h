#pragma once

#include "Assistant/Providers/AIStreamLimits.h"

#include <QString>
#include <QUrl>

#include <chrono>

// Where a provider sends its requests and how long it lets the service stay
// silent. An empty base address means the vendor's own API host; tests
// point it at a server on the loopback interface.
struct AIEndpoint
{
    QUrl baseURL;
    std::chrono::milliseconds transferTimeout{60000};
    AIStreamLimits limits{};

    // The address of a path (already percent-encoded) and an optional query
    // under the base address, or under the vendor's host when none was given.
    QUrl address(const QUrl &vendorHost, const QString &encodedPath,
                 const QString &query = QString()) const;
};

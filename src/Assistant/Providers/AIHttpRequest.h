#pragma once

#include "Assistant/Providers/AIStreamLimits.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

// One streaming request as a provider builds it: always a POST of JSON.
struct AIHttpRequest
{
    QUrl url;
    // Header names and values, in the order they are set.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The API key somewhere in the request: never shown, also when the
    // service sends it back.
    QString secret;
    // How long the service may stay silent, before the answer or between two
    // pieces of it, before the request fails.
    std::chrono::milliseconds transferTimeout{60000};
    AIStreamLimits limits{};
};

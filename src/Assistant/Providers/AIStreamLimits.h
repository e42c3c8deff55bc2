#pragma once

#include <QtGlobal>

#include <chrono>

// How much of a service's answer one request may take in: a service that
// never stops, or anything else answering in its place, is cut off here
// instead of filling the memory or keeping the request open for ever.
struct AIStreamLimits
{
    // The whole request, from sending to the end of the answer; ten minutes,
    // as long as the services' own client libraries wait.
    std::chrono::milliseconds deadline{std::chrono::minutes(10)};
    // One line of the answer. An event carries one small piece of text.
    qsizetype maxLineBytes = qsizetype(1) << 20;
    // The whole answer. The longest reply asked for is a few megabytes of
    // events.
    qsizetype maxBodyBytes = qsizetype(16) << 20;
    // The part of an error answer read for its message.
    qsizetype maxErrorBodyBytes = qsizetype(64) << 10;
};

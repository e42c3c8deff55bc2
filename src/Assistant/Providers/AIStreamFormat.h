#pragma once

#include <QString>

#include <optional>

// What differs between the services once a request is on its way: how much
// of an error body is kept, and how its message, a text chunk and an error
// reported inside a stream are found.
struct AIStreamFormat
{
    enum class ErrorBody {
        // Lines appended without a separator until the text holds 501
        // characters or more; the line that crosses the limit is kept whole.
        first501Characters,
        // The first 51 lines, joined with line feeds.
        first51Lines,
    };

    using Parser = std::optional<QString> (*)(const QString &text);

    ErrorBody errorBody;
    // The service's message in a collected error body, or nothing.
    Parser parseErrorMessage;
    // The text carried by one event payload, or nothing.
    Parser parseChunk;
    // The message of an error event inside a stream that began with 200, or
    // nothing when the payload is not such an event.
    Parser parseStreamError;
};

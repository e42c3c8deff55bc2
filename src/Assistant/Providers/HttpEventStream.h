#pragma once

#include "Assistant/Providers/AIHttpRequest.h"
#include "Assistant/Providers/AIStream.h"
#include "Assistant/Providers/AIStreamFormat.h"
#include "Assistant/Providers/LineSplitter.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The streaming pipeline all providers share: one POST, then the answer read
// line by line as it arrives. A 200 answer is read as server-sent events,
// each "data:" payload handed to the format's parsers and every text found
// delivered as a chunk ("[DONE]" is skipped, the stream ends with the body);
// any other status ends the stream with an HTTP error carrying the message
// of the first part of the body. Redirects are not followed, so a key is
// never sent to another host, and nothing about the request is logged.
//
// The answer is untrusted and may never end: it is read through a bounded
// buffer, a few pieces at a time so that a cancel is heard between them, and
// cut off by the request's limits (its deadline, the longest line, the whole
// body) with an error that says so. A 200 answer that is not an event
// stream (a sign-in page put in the way by a network) is an error too.
class HttpEventStream : public AIStream
{
    Q_OBJECT
public:
    // Builds the request now; an AIError thrown by the builder ends the
    // stream when the event loop next runs, before anything is sent.
    HttpEventStream(const std::function<AIHttpRequest()> &buildRequest, AIStreamFormat format,
                    QObject *parent = nullptr);
    ~HttpEventStream() override;

protected:
    void abandon() override;

private:
    void start();
    // Reads a slice of what has arrived and comes back for the rest after
    // the event loop has run; with drain, reads all of it.
    void readAvailable(bool drain = false);
    void readFinished();
    bool readStatus();
    // False once the stream has ended for a limit.
    bool checkContentType();
    bool checkSize(qsizetype received);
    void fail(const AIError &error);
    // False once a line has ended the stream.
    bool handleLine(const QString &line);
    bool collectErrorLine(const QString &line);
    bool handleEventLine(const QString &line);
    void endWithHttpError();
    void stopReply();

    std::optional<AIHttpRequest> m_request;
    std::optional<AIError> m_buildError;
    AIStreamFormat m_format;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    AIStreamLimits m_limits;
    LineSplitter m_lines;
    QTimer m_deadline;
    qsizetype m_received = 0;
    bool m_moreQueued = false;
    bool m_contentTypeChecked = false;
    int m_status = 0;
    QString m_errorText;
    QStringList m_errorLines;
};

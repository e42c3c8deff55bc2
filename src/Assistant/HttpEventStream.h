#pragma once

#include "Assistant/AIHttpRequest.h"
#include "Assistant/AIStream.h"
#include "Assistant/AIStreamFormat.h"
#include "Assistant/LineSplitter.h"

#include <QPointer>
#include <QStringList>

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
    void readAvailable();
    void readFinished();
    bool readStatus();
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
    LineSplitter m_lines;
    int m_status = 0;
    QString m_errorText;
    QStringList m_errorLines;
};

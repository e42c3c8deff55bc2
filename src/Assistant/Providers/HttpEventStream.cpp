#include "Assistant/Providers/HttpEventStream.h"

#include "Store/Text/Graphemes.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace {

constexpr qsizetype errorBodyCharacterLimit = 501;
constexpr qsizetype errorBodyLineLimit = 51;
// The reply's own buffer, and how much is read before the event loop runs
// again.
constexpr qint64 readBufferBytes = 256 << 10;
constexpr qint64 readPieceBytes = 64 << 10;
constexpr qint64 readSliceBytes = 512 << 10;

bool isEventStream(const QVariant &header)
{
    const QByteArray type = header.toByteArray().split(';').first().trimmed().toLower();
    return type == "text/event-stream";
}

} // namespace

HttpEventStream::HttpEventStream(const std::function<AIHttpRequest()> &buildRequest,
                                 AIStreamFormat format, QObject *parent)
    : AIStream(parent)
    , m_format(format)
{
    try {
        m_request = buildRequest();
        m_limits = m_request->limits;
        setSecret(m_request->secret);
    } catch (const AIError &error) {
        m_buildError = error;
    }
    m_lines = LineSplitter(m_limits.maxLineBytes);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail(AIError::tookTooLong()); });
    QTimer::singleShot(0, this, &HttpEventStream::start);
}

HttpEventStream::~HttpEventStream()
{
    stopReply();
}

void HttpEventStream::start()
{
    if (hasEnded())
        return;
    if (m_buildError) {
        end(m_buildError);
        return;
    }
    if (!m_request->url.isValid()) {
        end(AIError::invalidResponse());
        return;
    }
    // A manager of its own: streams share no connection, cookie or cache, and
    // the manager goes with the stream.
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(m_request->url);
    for (const auto &[name, value] : std::as_const(m_request->headers))
        request.setRawHeader(name, value);
    request.setTransferTimeout(static_cast<int>(m_request->transferTimeout.count()));
    m_deadline.start(m_limits.deadline);
    m_reply = m_network->post(request, m_request->body);
    // What has arrived and is not read yet stays this small: the connection
    // waits until it is read.
    m_reply->setReadBufferSize(readBufferBytes);
    // The body is not needed any more and may hold the note's text.
    m_request.reset();
    connect(m_reply, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
    connect(m_reply, &QNetworkReply::finished, this, &HttpEventStream::readFinished);
}

void HttpEventStream::abandon()
{
    stopReply();
}

void HttpEventStream::stopReply()
{
    m_deadline.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

bool HttpEventStream::readStatus()
{
    if (m_status != 0)
        return true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    m_status = status.toInt();
    return true;
}

void HttpEventStream::fail(const AIError &error)
{
    stopReply();
    end(error);
}

bool HttpEventStream::checkContentType()
{
    if (m_contentTypeChecked || m_status != 200)
        return true;
    m_contentTypeChecked = true;
    if (isEventStream(m_reply->header(QNetworkRequest::ContentTypeHeader)))
        return true;
    fail(AIError::notAnEventStream());
    return false;
}

bool HttpEventStream::checkSize(qsizetype received)
{
    if (m_status == 200) {
        if (received > m_limits.maxBodyBytes) {
            fail(AIError::replyTooLarge());
            return false;
        }
        if (m_lines.overflowed()) {
            fail(AIError::lineTooLong());
            return false;
        }
        return true;
    }
    // An error answer is read for its message only: what came so far is it.
    if (received > m_limits.maxErrorBodyBytes || m_lines.overflowed()) {
        if (const std::optional<QString> last = m_lines.finish()) {
            if (!collectErrorLine(*last))
                return false;
        }
        endWithHttpError();
        return false;
    }
    return true;
}

void HttpEventStream::readAvailable(bool drain)
{
    if (hasEnded() || !m_reply || !readStatus() || !checkContentType())
        return;
    qint64 budget = readSliceBytes;
    while (m_reply && !hasEnded() && m_reply->bytesAvailable() > 0 && (drain || budget > 0)) {
        const QByteArray bytes = m_reply->read(readPieceBytes);
        if (bytes.isEmpty())
            break;
        budget -= bytes.size();
        m_received += bytes.size();
        const QStringList lines = m_lines.feed(bytes);
        for (const QString &line : lines) {
            if (!handleLine(line))
                return;
        }
        if (!checkSize(m_received))
            return;
    }
    // The rest is read after the event loop has run, so that a cancel or a
    // repaint is not kept waiting behind a flood.
    if (m_reply && !hasEnded() && m_reply->bytesAvailable() > 0 && !m_moreQueued) {
        m_moreQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_moreQueued = false;
            readAvailable();
        });
    }
}

void HttpEventStream::readFinished()
{
    if (hasEnded() || !m_reply)
        return;
    readAvailable(true);
    if (hasEnded() || !m_reply)
        return;
    const QNetworkReply::NetworkError failure = m_reply->error();
    const QString failureText = m_reply->errorString();
    const bool answered = readStatus();
    if (answered && m_status != 200) {
        // Whatever the transport says, an error body read so far is the best
        // explanation there is.
        if (const std::optional<QString> last = m_lines.finish()) {
            if (!handleLine(*last))
                return;
        }
        endWithHttpError();
        return;
    }
    if (failure == QNetworkReply::NoError && answered) {
        stopReply();
        if (const std::optional<QString> last = m_lines.finish()) {
            if (!handleLine(*last))
                return;
        }
        end();
        return;
    }
    stopReply();
    if (failure == QNetworkReply::OperationCanceledError)
        // Nobody else aborts the reply: the service stayed silent too long.
        end(AIError::networkError(QStringLiteral("The request timed out.")));
    else if (failure == QNetworkReply::NoError)
        end(AIError::invalidResponse());
    else
        end(AIError::networkError(failureText));
}

bool HttpEventStream::handleLine(const QString &line)
{
    if (m_status != 200)
        return collectErrorLine(line);
    return handleEventLine(line);
}

bool HttpEventStream::collectErrorLine(const QString &line)
{
    switch (m_format.errorBody) {
    case AIStreamFormat::ErrorBody::first501Characters:
        m_errorText += line;
        if (Graphemes::count(m_errorText) < errorBodyCharacterLimit)
            return true;
        break;
    case AIStreamFormat::ErrorBody::first51Lines:
        m_errorLines.append(line);
        if (m_errorLines.size() < errorBodyLineLimit)
            return true;
        break;
    }
    endWithHttpError();
    return false;
}

void HttpEventStream::endWithHttpError()
{
    stopReply();
    const QString body = m_format.errorBody == AIStreamFormat::ErrorBody::first51Lines
        ? m_errorLines.join(QLatin1Char('\n'))
        : m_errorText;
    end(AIError::httpError(m_status, m_format.parseErrorMessage(body)));
}

bool HttpEventStream::handleEventLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1String("data:")))
        return true;
    const QString payload = trimmed.mid(5).trimmed();
    if (payload == QLatin1String("[DONE]"))
        return true;
    if (const std::optional<QString> message = m_format.parseStreamError(payload)) {
        // An error reported after a good start: what came before is only part
        // of the reply, so the stream must not end as if it were complete.
        stopReply();
        end(AIError::streamingError(*message));
        return false;
    }
    if (const std::optional<QString> text = m_format.parseChunk(payload))
        deliver(*text);
    return !hasEnded();
}

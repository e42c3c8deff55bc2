#include "Assistant/AIQuickActionState.h"

#include "Assistant/AIMessage.h"
#include "Assistant/Providers/AIProviderService.h"
#include "Assistant/Providers/AIStream.h"
#include "Base/ChangeOnly.h"

using ChangeOnly::assign;

AIQuickActionState::AIQuickActionState(QObject *parent)
    : QObject(parent)
{
}

AIQuickActionState::~AIQuickActionState()
{
    // Deleting a stream abandons its request without a last signal.
    delete m_stream.data();
}

void AIQuickActionState::setWaiting(bool waiting)
{
    setStreaming(waiting);
}

void AIQuickActionState::setOriginal(const std::optional<QString> &original)
{
    if (assign(m_original, original))
        emit quickActionOriginalChanged();
}

void AIQuickActionState::start(const AIProviderService &provider, AIActionResultType type,
                               const QString &systemPrompt, const QString &text, int maxTokens)
{
    setResult(QString());
    setResultType(type);
    setStreaming(true);
    const QList<AIMessage> request{AIMessage::make(AIMessage::Role::user, text)};
    AIStream *stream = provider.streamMessage(request, systemPrompt, maxTokens).release();
    stream->setParent(this);
    m_stream = stream;
    connect(stream, &AIStream::chunkReceived, this,
            [this](const QString &chunk) { setResult(m_result.value_or(QString()) + chunk); });
    connect(stream, &AIStream::finished, this, [this, stream] { ended(stream); });
}

void AIQuickActionState::ended(AIStream *stream)
{
    const std::optional<AIError> failure = stream->error();
    stream->deleteLater();
    if (m_stream == stream)
        m_stream = nullptr;
    if (failure)
        emit failed(failure->errorDescription());
    setStreaming(false);
}

bool AIQuickActionState::stop()
{
    if (!m_stream)
        return false;
    m_stream->cancel();
    return true;
}

void AIQuickActionState::dismissResult()
{
    setResult(std::nullopt);
    setOriginal(std::nullopt);
    setResultType(AIActionResultType::replaceSelection);
}

void AIQuickActionState::setResult(const std::optional<QString> &result)
{
    if (assign(m_result, result))
        emit quickActionResultChanged();
}

void AIQuickActionState::setResultType(AIActionResultType type)
{
    if (assign(m_resultType, type))
        emit quickActionResultTypeChanged();
}

void AIQuickActionState::setStreaming(bool streaming)
{
    if (assign(m_isStreaming, streaming))
        emit isQuickActionStreamingChanged();
}

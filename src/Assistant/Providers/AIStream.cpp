/*
 * Each emission is guarded by the ended flag, so chunks and finished() stop after the first end.
 */
#include "Assistant/Providers/AIStream.h"

#include <utility>

AIStream::AIStream(QObject *parent)
    : QObject(parent)
{
}

AIStream::~AIStream() = default;

void AIStream::cancel()
{
    if (m_ended)
        return;
    // abandon() runs first, so the producer is stopped before finished() reaches anyone.
    abandon();
    end();
}

void AIStream::deliver(const QString &chunk)
{
    if (!m_ended)
        emit chunkReceived(AIError::maskSecret(chunk, m_secret));
}

void AIStream::end(std::optional<AIError> error)
{
    if (m_ended)
        return;
    m_ended = true;
    if (error)
        m_error = error->withSecretMasked(m_secret);
    emit finished();
}

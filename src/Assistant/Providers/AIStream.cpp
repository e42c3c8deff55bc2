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
    abandon();
    end();
}

void AIStream::deliver(const QString &chunk)
{
    if (!m_ended)
        emit chunkReceived(chunk);
}

void AIStream::end(std::optional<AIError> error)
{
    if (m_ended)
        return;
    m_ended = true;
    m_error = std::move(error);
    emit finished();
}

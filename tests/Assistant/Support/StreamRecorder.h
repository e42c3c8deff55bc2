#pragma once

#include "Assistant/Providers/AIStream.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <memory>

// Keeps what a stream delivers: its chunks in order and how often and how it
// ended. Waits spin the event loop until the state is reached.
class StreamRecorder
{
public:
    explicit StreamRecorder(std::unique_ptr<AIStream> stream)
        : m_stream(std::move(stream))
    {
        QObject::connect(m_stream.get(), &AIStream::chunkReceived, m_stream.get(),
                         [this](const QString &chunk) { chunks.append(chunk); });
        QObject::connect(m_stream.get(), &AIStream::finished, m_stream.get(),
                         [this] { ++endCount; });
    }

    AIStream &stream() { return *m_stream; }
    void reset() { m_stream.reset(); }

    bool waitForEnd(int timeoutMs = 15000)
    {
        return QTest::qWaitFor([this] { return endCount > 0; }, timeoutMs);
    }
    bool waitForChunks(qsizetype count, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([this, count] { return chunks.size() >= count; }, timeoutMs);
    }
    QString text() const { return chunks.join(QString()); }
    // The error's text, or "" after a normal end.
    QString errorText() const
    {
        return m_stream && m_stream->error() ? m_stream->error()->message() : QString();
    }
    std::optional<AIError::Kind> errorKind() const
    {
        if (!m_stream || !m_stream->error())
            return std::nullopt;
        return m_stream->error()->kind();
    }

    QStringList chunks;
    int endCount = 0;

private:
    std::unique_ptr<AIStream> m_stream;
};

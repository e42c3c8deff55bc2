#pragma once

#include "Assistant/AIError.h"

#include <QObject>
#include <QString>

#include <optional>

// The text of one reply, arriving in chunks. A stream delivers its chunks in
// order through chunkReceived() and then ends exactly once with finished():
// normally, or with the error() that stopped it. Nothing is emitted after the
// end.
//
// The one who asked for the stream owns it. cancel() stops it early and
// ends it normally; deleting it abandons the request without an end. Never
// delete a stream inside a slot of its own signals: use deleteLater().
class AIStream : public QObject
{
    Q_OBJECT
public:
    ~AIStream() override;

    bool hasEnded() const { return m_ended; }
    // Why the stream failed; none while it runs and after a normal end.
    const std::optional<AIError> &error() const { return m_error; }

    // Abandons the request: nothing more is delivered and the stream ends
    // normally at once, unless it has already ended.
    void cancel();

signals:
    void chunkReceived(const QString &chunk);
    void finished();

protected:
    explicit AIStream(QObject *parent = nullptr);

    // Emits a chunk unless the stream has ended.
    void deliver(const QString &chunk);
    // Ends the stream, the first time only.
    void end(std::optional<AIError> error = std::nullopt);
    // The key the request carries. Services echo it back (a refused key in
    // an error message, the address of a failed request): it is masked in
    // every chunk and error before anyone sees them.
    void setSecret(const QString &secret) { m_secret = secret; }
    // Stops whatever produces the chunks; called by cancel() before the end.
    // A subclass's destructor stops it too.
    virtual void abandon() { }

private:
    bool m_ended = false;
    std::optional<AIError> m_error;
    QString m_secret;
};

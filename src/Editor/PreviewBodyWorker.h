#pragma once

#include "Base/NewestRequestThread.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PreviewBodyRunner;
class SqliteConnection;

// Renders the open note's preview body while typing on a thread of its own,
// so that a large note's rendering never holds the window: the body, the
// same body as UTF-8 for the web view to read, and the whole page around it
// in the CSS given with the text. It reads stored
// images through a read-only connection of its own and keeps its own
// encoded images (see PreviewImageCache), dropping those a render no longer
// uses. Each render gets a number; only the newest one asked for is
// rendered and answered (on the caller's thread), older ones still queued
// are skipped.
class PreviewBodyWorker : public QObject
{
    Q_OBJECT
public:
    // Opens the connection; throws SqliteError when it cannot.
    explicit PreviewBodyWorker(const SqliteConnection &store, QObject *parent = nullptr);
    // A render under way is finished first; its answer is dropped.
    ~PreviewBodyWorker() override;

    // Returns the render's number, which rendered() carries.
    quint64 render(const QString &markdown, const QString &css);
    // The newest render's number, and whether its body is still to come.
    quint64 newest() const { return m_thread.newest(); }
    bool isRendering() const { return m_thread.isAwaiting(); }
    // No render asked for so far is answered.
    void dropAnswers() { m_thread.dropAnswers(); }
    // Forgets the encoded images of the note shown so far.
    void forgetImages();
    // For tests: runs on the worker's thread after each body is rendered,
    // before it is handed back, with the connection images are read
    // through. Set while no render is under way.
    void setAfterEachRender(std::function<void(SqliteConnection &)> hook);

signals:
    void rendered(quint64 ticket, const QString &body, const QByteArray &bodyUtf8,
                  const QString &page);

private:
    NewestRequestThread<PreviewBodyRunner> m_thread;
};

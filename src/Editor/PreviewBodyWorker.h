#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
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
// uses. Each render carries a number the caller chose; only the newest one
// asked for is rendered and answered (on the caller's thread), older ones
// still queued are skipped.
class PreviewBodyWorker : public QObject
{
    Q_OBJECT
public:
    // Opens the connection; throws SqliteError when it cannot.
    explicit PreviewBodyWorker(const SqliteConnection &store, QObject *parent = nullptr);
    // A render under way is finished first; its answer is dropped.
    ~PreviewBodyWorker() override;

    void render(quint64 ticket, const QString &markdown, const QString &css);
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
    QThread m_thread;
    PreviewBodyRunner *m_runner = nullptr;
    std::shared_ptr<std::atomic<quint64>> m_newest = std::make_shared<std::atomic<quint64>>(0);
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// Checks whether a newer version of the application exists. It reads a small
// JSON feed from a configured address,
//     {"latestVersion": "1.4.0", "downloadPage": "https://…/download"}
// compares the version with the running one and reports the result with the
// download page. It never downloads or runs anything itself.
//
// canCheckForUpdates() is true while a feed address (http or https) is
// configured and no check is running. Signals arrive on the thread the
// updater lives on (the main thread).
class Updater : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        updateAvailable,
        upToDate,
        failed,
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        QString latestVersion;
        QUrl downloadPage;
        // What went wrong, for the user, when outcome is failed.
        QString errorMessage;
    };

    Updater(QUrl feedURL, QString currentVersion, QObject *parent = nullptr);
    ~Updater() override;

    // Makes the updater ready; a feed address that is not http or https
    // leaves it unable to check.
    void start();
    bool canCheckForUpdates() const { return m_canCheck; }
    QUrl feedURL() const { return m_feedURL; }
    QString currentVersion() const { return m_currentVersion; }

    // Starts a check; does nothing while the updater cannot check. A check
    // that has not finished by the deadline fails.
    void checkForUpdates();
    void setCheckDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    // -1, 0 or 1 as a is older than, the same as or newer than b. Versions are
    // dot-separated numbers; missing parts count as 0 ("1.2" == "1.2.0").
    static int compareVersions(const QString &a, const QString &b);
    // Whether the text is a version compareVersions understands.
    static bool isVersion(const QString &text);
    // Reads a feed and compares it with currentVersion.
    static Result evaluateFeed(const QByteArray &json, const QString &currentVersion);

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const Updater::Result &result);

private:
    void setCanCheck(bool canCheck);
    void finish(QNetworkReply *reply);

    QUrl m_feedURL;
    QString m_currentVersion;
    QNetworkAccessManager *m_network = nullptr;
    bool m_started = false;
    bool m_canCheck = false;
    bool m_checking = false;
    std::chrono::milliseconds m_deadline{30000};
    // What the running check has read of the feed so far.
    QByteArray m_feed;
};
Q_DECLARE_METATYPE(Updater::Result)

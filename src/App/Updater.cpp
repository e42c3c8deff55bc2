/*
 * Fetches a JSON version feed over HTTP or HTTPS, bounds its size and duration, and turns the
 * bytes into a Result through the static evaluateFeed. checkForUpdates is guarded by m_started and
 * m_canCheck. It sets m_checking, clears canCheck and starts one GET, whose readyRead handler
 * collects at most maximumFeedSize + 1 bytes into m_feed. finish() runs once on the reply's
 * finished signal and chooses between a network failure and evaluating the feed. It then resets
 * m_feed and m_checking and re-enables checking before emitting checkFinished.
 */
#include "App/Updater.h"

#include "Base/AppLanguage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {

// A feed is a few dozen bytes; anything much larger is not one.
constexpr qint64 maximumFeedSize = 64 * 1024;
constexpr int transferTimeoutMs = 15000;

// A host is required, so "https:" alone or a relative address is rejected; only the http and https
// schemes pass.
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// A part that is not a number becomes 0; for example, "1.x" gives [1, 0].
QList<qulonglong> versionParts(const QString &version)
{
    QList<qulonglong> parts;
    for (const QString &part : version.split(QLatin1Char('.')))
        parts.append(part.toULongLong());
    return parts;
}

Updater::Result failure(const QString &message)
{
    Updater::Result result;
    result.outcome = Updater::Outcome::failed;
    result.errorMessage = message;
    return result;
}

QString malformedFeedMessage()
{
    return AppLanguage::pick(
        QStringLiteral("Informacja o wersjach ma nieprawidłowy format."),
        QStringLiteral("The version information is not in the expected format."));
}

} // namespace

Updater::Updater(QUrl feedURL, QString currentVersion, QObject *parent)
    : QObject(parent)
    , m_feedURL(std::move(feedURL))
    , m_currentVersion(std::move(currentVersion))
    , m_network(new QNetworkAccessManager(this))
{
}

Updater::~Updater() = default;

void Updater::start()
{
    m_started = true;
    setCanCheck(isWebAddress(m_feedURL) && !m_checking);
}

void Updater::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

bool Updater::isVersion(const QString &text)
{
    // Anchored on the whole text: "$" would also match before a final line
    // break.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    return pattern.match(text).hasMatch();
}

int Updater::compareVersions(const QString &a, const QString &b)
{
    QList<qulonglong> left = versionParts(a);
    QList<qulonglong> right = versionParts(b);
    // Padding the shorter list with zeros makes "1.2" and "1.2.0" both [1, 2, 0], which returns 0.
    // Parts compare as numbers, so "1.10" against "1.9" compares 10 with 9 and returns 1.
    while (left.size() < right.size())
        left.append(0);
    while (right.size() < left.size())
        right.append(0);
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

Updater::Result Updater::evaluateFeed(const QByteArray &json, const QString &currentVersion)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(malformedFeedMessage());
    const QJsonObject feed = document.object();
    const QString latest = feed.value(QStringLiteral("latestVersion")).toString();
    // StrictMode leaves an address with invalid characters invalid rather than corrected, so
    // isWebAddress rejects it.
    const QUrl page(feed.value(QStringLiteral("downloadPage")).toString(), QUrl::StrictMode);
    // The page is only ever offered as a link, and only a web page may be.
    if (!isVersion(latest) || !isWebAddress(page))
        return failure(malformedFeedMessage());

    Result result;
    result.latestVersion = latest;
    result.downloadPage = page;
    // When the running version fails isVersion, any valid feed reports updateAvailable.
    result.outcome = isVersion(currentVersion) && compareVersions(latest, currentVersion) <= 0
        ? Outcome::upToDate
        : Outcome::updateAvailable;
    return result;
}

void Updater::checkForUpdates()
{
    if (!m_started || !m_canCheck)
        return;
    m_checking = true;
    setCanCheck(false);

    QNetworkRequest request(m_feedURL);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("qel-Folian/%1").arg(m_currentVersion));
    QNetworkReply *reply = m_network->get(request);
    // Read as it arrives and count: an endless response is cut at the bound
    // instead of being buffered whole first.
    reply->setReadBufferSize(maximumFeedSize + 1);
    m_feed.clear();
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
        // Each read asks only for the bytes still missing to exceed the limit by one. Reaching
        // maximumFeedSize + 1 proves the feed is too large, and abort then ends the reply through
        // finished with an error.
        m_feed += reply->read(maximumFeedSize + 1 - m_feed.size());
        if (m_feed.size() > maximumFeedSize)
            reply->abort();
    });
    // A feed that trickles in a byte at a time never trips the transfer
    // timeout: the whole check has a deadline.
    QTimer::singleShot(m_deadline, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void Updater::finish(QNetworkReply *reply)
{
    // deleteLater is used because finish runs inside the reply's own finished signal.
    reply->deleteLater();
    Result result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0, a reply without an HTTP status, is accepted, and any other status than 200 fails.
    // The size test catches a feed cut at the bound.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200) ||
        m_feed.size() > maximumFeedSize) {
        result = failure(AppLanguage::pick(
            QStringLiteral(
                "Nie udało się sprawdzić aktualizacji. Sprawdź połączenie z internetem i spróbuj ponownie."),
            QStringLiteral(
                "Could not check for updates. Check your internet connection and try again.")));
    } else {
        // Picks up what readyRead had not consumed yet, under the same cap.
        m_feed += reply->read(maximumFeedSize + 1 - m_feed.size());
        result = evaluateFeed(m_feed, m_currentVersion);
    }
    m_feed.clear();
    m_checking = false;
    // Checking comes back only while the address is a web address, as in start().
    setCanCheck(isWebAddress(m_feedURL));
    emit checkFinished(result);
}

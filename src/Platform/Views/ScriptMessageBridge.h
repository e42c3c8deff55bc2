#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QWebChannel;
class QWebEnginePage;

// Lets a page post messages to the host the way pages written for other
// hosts do: window.webkit.messageHandlers.<name>.postMessage(body). Each
// registered name becomes an object on a web channel, and a script injected
// at document creation defines the message handler objects over it, so page
// scripts run unchanged. A name that was never registered stays undefined.
class ScriptMessageBridge : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariant &body)>;

    explicit ScriptMessageBridge(QWebEnginePage *page);

    void addHandler(const QString &name, Handler handler);

    // The script injected into every page of the web view.
    static QString shimScript(const QStringList &names);

private:
    void installScript();

    QWebEnginePage *m_page;
    QWebChannel *m_channel;
    QStringList m_names;
};

/*
 * Connects a web page's messages to C++ handlers through a QWebChannel. Each addHandler call
 * registers an endpoint object under the given name and then rebuilds one injected script. That
 * script is the web channel library followed by a shim that defines window.webkit.messageHandlers
 * entries for every name added so far. A message posted by the page goes through the shim to the
 * endpoint's postMessage, which calls the stored handler. The name list inside the script is fixed
 * when the script is built, so each document sees the names its own injected copy carries.
 */
#include "Platform/Views/ScriptMessageBridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The fixed name lets installScript find and remove the previous copy before inserting a new one.
const QString kScriptName = QStringLiteral("qf-script-message-bridge");

// One endpoint per handler name; the page calls postMessage on it through
// the web channel.
class ScriptMessageEndpoint : public QObject
{
    Q_OBJECT
public:
    ScriptMessageEndpoint(ScriptMessageBridge::Handler handler, QObject *parent)
        : QObject(parent)
        , m_handler(std::move(handler))
    {
    }

    // Q_INVOKABLE is what makes this callable from the page through the channel; an empty handler
    // drops the message.
    Q_INVOKABLE void postMessage(const QVariant &body)
    {
        if (m_handler)
            m_handler(body);
    }

private:
    ScriptMessageBridge::Handler m_handler;
};

QString webChannelLibrary()
{
    // The library is read from Qt's resource path; an unreadable file yields an empty string.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

ScriptMessageBridge::ScriptMessageBridge(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
    , m_channel(new QWebChannel(this))
{
    // The main world is the one the page's own scripts run in, so they can see
    // qt.webChannelTransport.
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
}

void ScriptMessageBridge::addHandler(const QString &name, Handler handler)
{
    // A repeated name is ignored, and the handler registered first stays in place.
    if (m_names.contains(name))
        return;
    m_names.append(name);
    // The endpoint is parented to the bridge, so it is freed together with the bridge.
    m_channel->registerObject(name, new ScriptMessageEndpoint(std::move(handler), this));
    installScript();
}

QString ScriptMessageBridge::shimScript(const QStringList &names)
{
    // JSON quoting makes any name a valid script value; for example, names scrollHandler and
    // bodyHandler give ["scrollHandler","bodyHandler"].
    const QString nameList = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    // Messages posted before the channel is connected are queued and sent
    // once it is.
    return QStringLiteral(
               "(function () {\n"
               "    var names = %1;\n"
               "    var targets = null;\n"
               "    var queued = [];\n"
               "    window.webkit = window.webkit || {};\n"
               "    window.webkit.messageHandlers = window.webkit.messageHandlers || {};\n"
               "    names.forEach(function (name) {\n"
               "        window.webkit.messageHandlers[name] = {\n"
               "            postMessage: function (body) {\n"
               "                if (targets) targets[name].postMessage(body);\n"
               "                else queued.push([name, body]);\n"
               "            }\n"
               "        };\n"
               "    });\n"
               "    var connected = false;\n"
               "    function connect() {\n"
               "        if (connected || !(window.qt && window.qt.webChannelTransport)) return;\n"
               "        connected = true;\n"
               "        new QWebChannel(window.qt.webChannelTransport, function (channel) {\n"
               "            targets = channel.objects;\n"
               "            queued.forEach(function (item) { targets[item[0]].postMessage(item[1]); });\n"
               "            queued = [];\n"
               "        });\n"
               "    }\n"
               "    connect();\n"
               "    if (!connected) document.addEventListener('DOMContentLoaded', connect);\n"
               "})();\n")
        .arg(nameList);
}

void ScriptMessageBridge::installScript()
{
    QWebEngineScriptCollection &scripts = m_page->scripts();
    // Removing the older copy leaves a single shim carrying the full name list, rather than one
    // shim per addHandler call.
    for (const QWebEngineScript &old : scripts.find(kScriptName))
        scripts.remove(old);

    QWebEngineScript script;
    script.setName(kScriptName);
    // Injection at document creation defines the handler objects before any page script runs.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the main frame gets the script.
    script.setRunsOnSubFrames(false);
    // The library comes first, so QWebChannel is defined before the shim's connect() uses it.
    script.setSourceCode(webChannelLibrary() + QStringLiteral("\n") + shimScript(m_names));
    scripts.insert(script);
}

#include "ScriptMessageBridge.moc"

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// The few operations the preview needs of a web view. The preview's update
// logic runs against this interface, so it works (and is tested) without a
// real web engine.
class PreviewEngine
{
public:
    // What started a navigation. Only a click on a link gets the link rules;
    // every other kind is the page's own loading.
    enum class NavigationType {
        linkActivated,
        other,
    };

    // Called with the error's text when the script failed, with nothing when
    // it ran.
    using ScriptCompletion = std::function<void(const std::optional<QString> &error)>;
    using MessageHandler = std::function<void(const QVariant &body)>;

    virtual ~PreviewEngine() = default;

    // Loads a complete page from a string, with no base address.
    virtual void loadPage(const QString &html) = 0;

    // Keeps a new body (UTF-8) for the loaded page to fetch once with
    // fetchContent() and returns its address. A body offered before and not
    // fetched yet is withdrawn: only the newest is ever kept.
    virtual QUrl offerBody(const QByteArray &utf8) = 0;

    // Runs a script in the loaded page. An empty completion means nobody
    // waits for the result.
    virtual void evaluateScript(const QString &script, ScriptCompletion completion = {}) = 0;

    // Lets the page post messages to the host under the given name
    // (window.webkit.messageHandlers.<name>.postMessage).
    virtual void registerMessageHandler(const QString &name, MessageHandler handler) = 0;

    // Opens an address in the user's default application.
    virtual void openExternally(const QUrl &url) = 0;
};

/*
 * Carries out the menu commands: toggles and flags go straight into AppState, heading requests go
 * out as a signal on AppNotifications, and the web site and problem report are built from Settings
 * and handed to the stored openers. The two openers default to the desktop URL handler and
 * MailtoLauncher, and setURLOpener and setMailOpener can replace them. The mail opener answers
 * later through a callback, so reportProblem checks that this object still exists before it
 * signals a failure.
 */
#include "App/AppCommands.h"

#include "App/MailtoLauncher.h"
#include "App/ProblemReport.h"
#include "Base/Settings.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QSysInfo>

// The three references are held, not copied, so AppState, AppNotifications and Settings must
// outlive this object.
AppCommands::AppCommands(AppState &appState, AppNotifications &notifications, Settings &settings,
                         QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_notifications(notifications)
    , m_settings(settings)
    , m_openURL([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , m_openMail([](const QUrl &url, std::function<void(bool)> done) {
        MailtoLauncher::open(url, std::move(done));
    })
{
}

void AppCommands::postHeading(int level)
{
    // Levels outside the notifications' bounds are dropped without a signal; with bounds 1 and 6,
    // level 0 or 7 emits nothing.
    if (level < AppNotifications::minimumHeadingLevel ||
        level > AppNotifications::maximumHeadingLevel)
        return;
    emit m_notifications.formatHeading(level);
}

void AppCommands::toggleSplitView()
{
    // Any mode other than split (editor or preview) goes to split; only split goes back to editor.
    m_appState.setEditorMode(m_appState.editorMode() == EditorMode::split ? EditorMode::editor
                                                                          : EditorMode::split);
}

void AppCommands::togglePreview()
{
    // Same pattern as toggleSplitView, with preview as the target mode.
    m_appState.setEditorMode(m_appState.editorMode() == EditorMode::preview ? EditorMode::editor
                                                                            : EditorMode::preview);
}

void AppCommands::toggleAIAssistant()
{
    m_appState.setAIAssistantVisible(!m_appState.isAIAssistantVisible());
}

void AppCommands::showExportSheet()
{
    m_appState.setExportSheetPresented(true);
}

void AppCommands::activateSearch()
{
    m_appState.setSearchActive(true);
}

QUrl AppCommands::websiteURL() const
{
    // StrictMode makes a malformed stored address invalid instead of repairing it; an empty
    // setting also gives an invalid URL.
    const QUrl url(m_settings.websiteAddress(), QUrl::StrictMode);
    // Only an http or https address with a host passes; "example.com" without a scheme has no
    // host, so it yields an empty QUrl.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}

QString AppCommands::websiteDomain() const
{
    return websiteURL().host();
}

void AppCommands::openWebsite()
{
    const QUrl url = websiteURL();
    // An unusable website setting opens nothing.
    if (url.isValid())
        m_openURL(url);
}

QString AppCommands::applicationVersion()
{
    return QCoreApplication::applicationVersion();
}

QString AppCommands::applicationBuild()
{
#ifdef QF_BUILD
    // QF_BUILD must expand to a string literal given at compile time.
    return QStringLiteral(QF_BUILD);
#else
    return QString();
#endif
}

QString AppCommands::systemName()
{
    return QSysInfo::prettyProductName();
}

QUrl AppCommands::problemReportURL() const
{
    return ProblemReport::mailtoURL(m_settings.supportEmail(), applicationVersion(),
                                    applicationBuild(), systemName());
}

QString AppCommands::supportAddress() const
{
    // The address is offered only when a usable report URL can be built from it, so the two
    // answers agree.
    return problemReportURL().isValid() ? m_settings.supportEmail() : QString();
}

void AppCommands::reportProblem()
{
    const QUrl url = problemReportURL();
    if (!url.isValid())
        return;
    // The mail opener may call back after this object is gone; the QPointer is null then and the
    // signal is skipped.
    QPointer<AppCommands> self(this);
    m_openMail(url, [self](bool started) {
        // Only a failure is reported; a started mail program needs no signal.
        if (self && !started)
            emit self->problemReportFailed();
    });
}

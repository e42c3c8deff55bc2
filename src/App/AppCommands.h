#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class AppNotifications;
class AppState;
class Settings;

// What the menu items do: change the shared state, post a notification, or
// reach outside the application (the web site, the problem report). Windows
// the items open are asked for with signals, so this stays free of widgets.
class AppCommands : public QObject
{
    Q_OBJECT
public:
    // Opens an address in the user's default application.
    using URLOpener = std::function<bool(const QUrl &)>;
    // Hands a mailto address to the mail program and calls back, once known,
    // whether one could be started.
    using MailOpener = std::function<void(const QUrl &, std::function<void(bool started)>)>;

    AppCommands(AppState &appState, AppNotifications &notifications, Settings &settings,
                QObject *parent = nullptr);

    // Replaces the desktop opener (tests).
    void setURLOpener(URLOpener opener) { m_openURL = std::move(opener); }
    void setMailOpener(MailOpener opener) { m_openMail = std::move(opener); }

    // Heading of a level 1–6; other levels post nothing.
    void postHeading(int level);
    // split → editor; editor or preview → split.
    void toggleSplitView();
    // preview → editor; editor or split → preview.
    void togglePreview();
    void toggleAIAssistant();
    // Sets the flag; nobody hears of it when it already was set.
    void showExportSheet();
    void activateSearch();

    void openWebsite();
    // Composes the problem report in the mail program; problemReportFailed()
    // when none could be started.
    void reportProblem();

    // The maker's web site (an http or https address from the settings;
    // empty when the stored one is not) and its host name.
    QUrl websiteURL() const;
    QString websiteDomain() const;
    // The problem report's address for this build and system; invalid when
    // no support address is configured.
    QUrl problemReportURL() const;
    QString supportAddress() const;

    // The running version and build ("" when unknown).
    static QString applicationVersion();
    static QString applicationBuild();
    // The distribution's name and version, as the system reports it.
    static QString systemName();

signals:
    void aboutPanelRequested();
    void markdownGuideRequested();
    void settingsRequested();
    // No mail program could be started for the problem report.
    void problemReportFailed();

private:
    AppState &m_appState;
    AppNotifications &m_notifications;
    Settings &m_settings;
    URLOpener m_openURL;
    MailOpener m_openMail;
};

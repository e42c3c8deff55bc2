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

    AppCommands(AppState &appState, AppNotifications &notifications, Settings &settings,
                QObject *parent = nullptr);

    // Replaces the desktop opener (tests).
    void setURLOpener(URLOpener opener) { m_openURL = std::move(opener); }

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
    void reportProblem();

    // The maker's web site (an http or https address from the settings;
    // empty when the stored one is not) and its host name.
    QUrl websiteURL() const;
    QString websiteDomain() const;
    // The problem report's address for this build and system.
    QUrl problemReportURL() const;

    // The running version and build ("" when unknown).
    static QString applicationVersion();
    static QString applicationBuild();
    // The distribution's name and version, as the system reports it.
    static QString systemName();

signals:
    void aboutPanelRequested();
    void markdownGuideRequested();
    void settingsRequested();

private:
    AppState &m_appState;
    AppNotifications &m_notifications;
    Settings &m_settings;
    URLOpener m_openURL;
};

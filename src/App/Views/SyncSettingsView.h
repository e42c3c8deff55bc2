#pragma once

#include <QWidget>

class QLabel;

// The Sync pane. There is no cloud account to sign in to here: the pane says
// that notes stay on this computer and shows the folder that holds them.
class SyncSettingsView : public QWidget
{
    Q_OBJECT
public:
    // dataFolder: the folder of the notes store.
    explicit SyncSettingsView(const QString &dataFolder, QWidget *parent = nullptr);

    // The folder of the notes store in the user's data location.
    static QString defaultDataFolder();

private:
    void retranslate();

    QString m_dataFolder;
    QLabel *m_title;
    QLabel *m_statusIcon;
    QLabel *m_status;
    QLabel *m_caption;
};

#pragma once

#include <QWidget>

class QLabel;

// The Sync pane. There is no cloud account to sign in to here: the pane says
// that notes stay on this computer and shows the file that holds them.
class SyncSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit SyncSettingsView(const QString &storePath, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_storePath;
    QLabel *m_title;
    QLabel *m_statusIcon;
    QLabel *m_status;
    QLabel *m_caption;
};

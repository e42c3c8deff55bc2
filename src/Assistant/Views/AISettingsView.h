#pragma once

#include <QWidget>

class AISettingsViewModel;
class KeychainService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Settings;

// The assistant's page of the settings window: the service, its model and
// its API key. The key field is masked, filled from the keyring while the
// page is shown and emptied when it is hidden.
class AISettingsView : public QWidget
{
    Q_OBJECT
public:
    AISettingsView(Settings &settings, KeychainService &keychain, QWidget *parent = nullptr);

    AISettingsViewModel &viewModel() { return *m_viewModel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showState();
    void retranslate();

    AISettingsViewModel *m_viewModel;
    QLabel *m_providerLabel;
    QComboBox *m_provider;
    QLabel *m_modelLabel;
    QComboBox *m_model;
    QLineEdit *m_key;
    QPushButton *m_save;
    QLabel *m_confirmationIcon;
    QLabel *m_confirmation;
    QLabel *m_failure;
    QLabel *m_note;
};

#pragma once

#include "Assistant/AIProviderType.h"
#include "Assistant/Keyring/KeychainError.h"

#include <QObject>
#include <QString>

#include <functional>

class KeychainService;
class Settings;

// The assistant's settings pane: the chosen service and its model (stored in
// the settings at once) and the API key field, saved to the keyring only by
// the save button. The field holds a copy of the stored key only while the
// pane is shown.
class AISettingsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY apiKeyChanged)
    Q_PROPERTY(
        bool showSavedConfirmation READ showSavedConfirmation NOTIFY showSavedConfirmationChanged)
public:
    enum class Failure { none, save, remove };

    // How long "Key saved" stays.
    static constexpr int confirmationMilliseconds = 2000;
    // Runs a step confirmationMilliseconds from now; tests replace it.
    using Scheduler = std::function<void(std::function<void()> step)>;

    AISettingsViewModel(Settings &settings, KeychainService &keychain, QObject *parent = nullptr);

    // The stored raw value; may name no service.
    QString selectedProviderRawValue() const;
    // The service the pane works on: claude for a stored text that names
    // none.
    AIProviderType selectedProvider() const;
    void selectProvider(AIProviderType type);
    // The stored model of the selected service.
    QString currentModel() const;
    void selectModel(const QString &model);
    // How the selected vendor's keys begin, followed by three dots.
    QString keyPlaceholder() const;

    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &text);
    bool showSavedConfirmation() const { return m_showSavedConfirmation; }
    // Whether keys can be stored on this system; read when the pane is shown.
    bool isKeyringAvailable() const { return m_keyringAvailable; }
    // The last save's failure and what went wrong in the keyring; the
    // keyring's own words go to the log only.
    Failure failure() const { return m_failure; }
    KeychainError::Kind failureKind() const { return m_failureKind; }

    // The pane became visible: checks the keyring and loads the key.
    void paneShown();
    // The pane was hidden: the field forgets the key.
    void paneHidden();
    // Fills the field with the selected service's stored key (empty when
    // there is none) and hides the confirmation and any failure.
    void loadAPIKey();
    // Stores the field's text, trimmed, for the selected service; an empty
    // text removes the key. Shows the confirmation on success and the
    // failure otherwise.
    void saveAPIKey();

    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }

signals:
    void apiKeyChanged();
    void showSavedConfirmationChanged();
    // The service, its model, the keyring's availability or a failure changed.
    void stateChanged();

private:
    void settingChanged(const QString &key);
    void setShowSavedConfirmation(bool show);
    void setFailure(Failure failure, KeychainError::Kind kind = KeychainError::Kind::other);

    Settings &m_settings;
    KeychainService &m_keychain;
    Scheduler m_scheduler;
    QString m_apiKey;
    bool m_showSavedConfirmation = false;
    bool m_keyringAvailable = true;
    bool m_shown = false;
    Failure m_failure = Failure::none;
    KeychainError::Kind m_failureKind = KeychainError::Kind::other;
};

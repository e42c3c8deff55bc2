#pragma once

#include "Assistant/AIProviderType.h"
#include "Assistant/Keyring/KeychainError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class KeychainService;
class Settings;

// The assistant's settings pane: the chosen service and its model (stored in
// the settings at once) and the API key field, saved to the keyring only by
// the save button. The field holds a copy of the stored key only while the
// pane is shown.
//
// The keyring answers in its own time and nothing here waits for it: the
// field stays empty while the stored key is read (isLoadingKey), text typed
// meanwhile wins over the late answer, and a save is refused until the key
// is known, so that a field left empty by a slow keyring never removes the
// stored key.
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
    // The stored key is being read into the field.
    bool isLoadingKey() const { return m_loadingKey; }
    // A save or a removal is under way.
    bool isSavingKey() const { return m_savingKey; }
    // Whether a save would be taken now (the keyring's availability aside).
    bool canSaveKey() const { return !m_loadingKey && !m_savingKey; }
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
    // Empties the field and fills it with the selected service's stored key
    // (empty when there is none) when the keyring answers, unless the user
    // typed meanwhile; hides the confirmation and any failure.
    void loadAPIKey();
    // Stores the field's text, trimmed, for the selected service; an empty
    // text removes the key. Shows the confirmation on success and the
    // failure otherwise, when the keyring answers. Refused while the key
    // loads or a save is under way.
    void saveAPIKey();

    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }

signals:
    void apiKeyChanged();
    void showSavedConfirmationChanged();
    // The service, its model, the keyring's availability, a failure or
    // whether a load or a save is under way changed.
    void stateChanged();

private:
    void settingChanged(const QString &key);
    // Forgets the load under way: its answer is not shown.
    void dropLoad();
    void setLoadingKey(bool loading);
    void setSavingKey(bool saving);
    void saveFailed(const QString &key, const KeychainError &failure);
    void setShowSavedConfirmation(bool show);
    void setFailure(Failure failure, KeychainError::Kind kind = KeychainError::Kind::other);

    Settings &m_settings;
    KeychainService &m_keychain;
    Scheduler m_scheduler;
    QString m_apiKey;
    bool m_showSavedConfirmation = false;
    bool m_keyringAvailable = true;
    bool m_shown = false;
    bool m_loadingKey = false;
    bool m_savingKey = false;
    // Answers to loads and saves asked for before the last of their kind,
    // or before the service changed or the pane was hidden, are dropped.
    quint64 m_loadRequest = 0;
    quint64 m_saveRequest = 0;
    Failure m_failure = Failure::none;
    KeychainError::Kind m_failureKind = KeychainError::Kind::other;
};

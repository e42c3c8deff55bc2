#include "Assistant/AISettingsViewModel.h"

#include "Assistant/AIProviderChoice.h"
#include "Assistant/Keyring/KeychainError.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Base/Log.h"
#include "Base/Settings.h"

#include <QPointer>
#include <QTimer>

AISettingsViewModel::AISettingsViewModel(Settings &settings, KeychainService &keychain,
                                         QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_keychain(keychain)
{
    m_scheduler = [this](std::function<void()> step) {
        QTimer::singleShot(confirmationMilliseconds, this, std::move(step));
    };
    connect(&m_settings, &Settings::changed, this, &AISettingsViewModel::settingChanged);
}

QString AISettingsViewModel::selectedProviderRawValue() const
{
    return m_settings.aiProvider();
}

AIProviderType AISettingsViewModel::selectedProvider() const
{
    return AIProviderChoice::loadSavedProvider(m_settings);
}

void AISettingsViewModel::selectProvider(AIProviderType type)
{
    AIProviderChoice::saveSelectedProvider(m_settings, type);
}

QString AISettingsViewModel::currentModel() const
{
    return AIProviderChoice::loadSavedModel(m_settings, selectedProvider());
}

void AISettingsViewModel::selectModel(const QString &model)
{
    AIProviderChoice::saveSelectedModel(m_settings, model, selectedProvider());
}

QString AISettingsViewModel::keyPlaceholder() const
{
    switch (selectedProvider()) {
    case AIProviderType::claude:
        return QStringLiteral("sk-ant-...");
    case AIProviderType::openai:
        return QStringLiteral("sk-...");
    case AIProviderType::gemini:
        break;
    }
    return QStringLiteral("AIza...");
}

void AISettingsViewModel::setApiKey(const QString &text)
{
    // What the user types wins over a key the keyring gives later.
    dropLoad();
    if (m_apiKey == text)
        return;
    m_apiKey = text;
    emit apiKeyChanged();
}

void AISettingsViewModel::settingChanged(const QString &key)
{
    if (key == Settings::aiProviderKey) {
        // A new service shows its own key, also when the assistant panel
        // chose it while the pane is open.
        if (m_shown)
            loadAPIKey();
        emit stateChanged();
    } else if (key.startsWith(Settings::aiModelKeyPrefix)) {
        emit stateChanged();
    }
}

void AISettingsViewModel::paneShown()
{
    m_shown = true;
    const bool available = m_keychain.isAvailable();
    if (available != m_keyringAvailable) {
        m_keyringAvailable = available;
        emit stateChanged();
    }
    loadAPIKey();
}

void AISettingsViewModel::paneHidden()
{
    m_shown = false;
    setApiKey(QString());
    setShowSavedConfirmation(false);
    ++m_saveRequest;
    setSavingKey(false);
}

void AISettingsViewModel::dropLoad()
{
    ++m_loadRequest;
    setLoadingKey(false);
}

void AISettingsViewModel::loadAPIKey()
{
    // The field never shows one service's key under another's name, so it
    // empties until the keyring answers.
    dropLoad();
    ++m_saveRequest;
    setSavingKey(false);
    if (m_apiKey != QString()) {
        m_apiKey.clear();
        emit apiKeyChanged();
    }
    setShowSavedConfirmation(false);
    setFailure(Failure::none);
    const quint64 request = m_loadRequest;
    setLoadingKey(true);
    m_keychain.loadKey(selectedProvider(), this,
                       [this, request](const std::optional<QString> &key) {
                           if (request != m_loadRequest)
                               return;
                           setLoadingKey(false);
                           if (m_apiKey != key.value_or(QString())) {
                               m_apiKey = key.value_or(QString());
                               emit apiKeyChanged();
                           }
                       });
}

void AISettingsViewModel::saveAPIKey()
{
    if (!canSaveKey())
        return;
    const QString key = m_apiKey.trimmed();
    const AIProviderType type = selectedProvider();
    const quint64 request = ++m_saveRequest;
    setSavingKey(true);
    auto ended = [this, request, key](const std::optional<KeychainError> &failure) {
        if (failure)
            saveFailed(key, *failure);
        // A pane hidden or moved to another service meanwhile shows nothing
        // of it.
        if (request != m_saveRequest)
            return;
        setSavingKey(false);
        if (failure) {
            setShowSavedConfirmation(false);
            setFailure(key.isEmpty() ? Failure::remove : Failure::save, failure->kind());
            return;
        }
        setFailure(Failure::none);
        setShowSavedConfirmation(true);
        // Each save hides the confirmation two seconds later, also when a
        // later save showed it again meanwhile.
        m_scheduler([self = QPointer<AISettingsViewModel>(this)] {
            if (self)
                self->setShowSavedConfirmation(false);
        });
    };
    if (key.isEmpty())
        m_keychain.deleteKey(type, this, ended);
    else
        m_keychain.saveKey(key, type, this, ended);
}

void AISettingsViewModel::saveFailed(const QString &key, const KeychainError &failure)
{
    // The keyring's words are for the log; they never hold the key, and it
    // is taken out should one ever echo it.
    QString reason = failure.reason();
    if (!key.isEmpty())
        reason.replace(key, QStringLiteral("…"));
    Log::line(QStringLiteral("[AISettings] ") +
              (key.isEmpty() ? QStringLiteral("Could not remove the API key: ")
                             : QStringLiteral("Could not save the API key: ")) +
              reason);
}

void AISettingsViewModel::setLoadingKey(bool loading)
{
    if (m_loadingKey == loading)
        return;
    m_loadingKey = loading;
    emit stateChanged();
}

void AISettingsViewModel::setSavingKey(bool saving)
{
    if (m_savingKey == saving)
        return;
    m_savingKey = saving;
    emit stateChanged();
}

void AISettingsViewModel::setShowSavedConfirmation(bool show)
{
    if (m_showSavedConfirmation == show)
        return;
    m_showSavedConfirmation = show;
    emit showSavedConfirmationChanged();
}

void AISettingsViewModel::setFailure(Failure failure, KeychainError::Kind kind)
{
    if (m_failure == failure && m_failureKind == kind)
        return;
    m_failure = failure;
    m_failureKind = kind;
    emit stateChanged();
}

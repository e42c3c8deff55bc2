#pragma once

#include "Assistant/AIDocumentAction.h"
#include "Assistant/AIMessage.h"
#include "Assistant/AIProviderType.h"
#include "Assistant/AIQuickAction.h"
#include "Assistant/AIQuickActionState.h"
#include "Assistant/Providers/AIProviderService.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AIProviderFactory;
class AIStream;
class Settings;

// The assistant beside the editor: the chat about the current note, the
// result of the last quick or document action, the note's context, and the
// chosen service and model. Each field announces a change only when its
// value really changed; messages announces every write, since messages have
// no equality.
//
// A chat reply and an action run side by side, each in its own stream,
// written only to its own message or result and stopped only by its own
// stop. No stream outlives the view model.
//
// The keyring answers in its own time: nothing here waits for it. The key
// state of a service reads "checking" until the keyring has answered once;
// a message or an action asked for before the chosen service's provider is
// known waits for it (shown as under way, and stoppable), and is sent with
// the provider of the service and model chosen when the answer comes, never
// with one made before a later choice or key change.
class AIAssistantViewModel : public QObject
{
    Q_OBJECT
public:
    enum class Tab { chat, quickActions };
    // What is known of a service's key: nothing yet, or the keyring's answer.
    enum class KeyState { checking, present, missing };

    static constexpr int chatMaxTokens = 8192;
    static constexpr int quickActionMaxTokens = 4096;
    static constexpr int documentActionMaxTokens = 8192;
    // How much of the note, in grapheme clusters, a chat request carries.
    static constexpr qsizetype noteContentLimit = 20000;

    AIAssistantViewModel(Settings &settings, AIProviderFactory &factory, QObject *parent = nullptr);
    ~AIAssistantViewModel() override;

    const QList<AIMessage> &messages() const { return m_messages; }
    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    bool isStreaming() const { return m_isStreaming; }
    const std::optional<QString> &error() const { return m_error; }
    // The panel's banner was dismissed.
    void dismissError();
    // The result of the last quick or document action.
    AIQuickActionState &quickAction() { return m_quickAction; }
    const AIQuickActionState &quickAction() const { return m_quickAction; }
    Tab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(Tab tab);

    // The note's context, written by the editor.
    QString noteContent() const { return m_noteContent; }
    void setNoteContent(const QString &content);
    QString noteTitle() const { return m_noteTitle; }
    void setNoteTitle(const QString &title);
    QString selectedText() const { return m_selectedText; }
    void setSelectedText(const QString &text);

    AIProviderType selectedProviderType() const { return m_selectedProviderType; }
    QString selectedModel() const { return m_selectedModel; }
    // Whether a usable key is stored for the service, as last learned: asked
    // when a key is saved or removed and when the panel is shown, not on
    // every look. A later question keeps the last answer until its own
    // comes.
    KeyState keyState(AIProviderType type) const
    {
        return m_keyState.value(type, KeyState::checking);
    }
    bool hasKey(AIProviderType type) const { return keyState(type) == KeyState::present; }
    bool hasProvider() const { return bool(m_provider); }

    // The panel is being shown: asks for the provider of the chosen service
    // afresh (a key saved meanwhile takes effect) and asks the keyring again
    // which services have a key.
    void refreshProvider();
    void selectProvider(AIProviderType type);
    void selectModel(const QString &model);

    // Sends the trimmed input with the note as context. Refused while a chat
    // reply streams or when the input is blank.
    void sendMessage();
    // Ends the chat reply that streams; what arrived stays.
    void stopChat();
    // Stops the chat reply and empties the conversation and the error.
    void clearChat();

    // Rewrites a piece of text (the selection). Refused while an action
    // streams or when the text is empty.
    void performQuickAction(AIQuickAction action, const QString &text);
    // Works on the whole note. Refused while an action streams or when the
    // note is empty.
    void performDocumentAction(AIDocumentAction action);
    // Sends the note again for the corrections a spelling review listed.
    void applySpellCheckCorrections();
    // Ends the action that streams; what arrived stays.
    void stopAction();

    // The instructions of a chat request: the fixed lines, then the title,
    // the selection and the note (cut at noteContentLimit) as present.
    QString buildSystemPrompt() const;

signals:
    void messagesChanged();
    void inputTextChanged();
    void isStreamingChanged();
    void errorChanged();
    void selectedTabChanged();
    void noteContentChanged();
    void selectedTextChanged();
    void selectedProviderTypeChanged();
    void selectedModelChanged();
    void keyPresenceChanged();

private:
    // Something to do with the chosen service's provider, none when it has
    // no usable key.
    using ProviderUse = std::function<void(const AIProviderService *provider)>;

    void requestProvider();
    void providerAnswered();
    void refreshKeyPresence();
    void setKeyState(AIProviderType type, KeyState state);
    // Adds the message and its empty reply; their ids.
    std::pair<QUuid, QUuid> postChat(const QString &text);
    void streamChat(const AIProviderService &provider, const QUuid &replyID);
    void unpostChat(const QUuid &userID, const QUuid &replyID, const QString &typed);
    void requestAction(const std::function<void()> &begin);
    void setError(const std::optional<QString> &error);
    void setStreaming(bool streaming);
    void chatChunk(const QUuid &replyID, const QString &chunk);
    void chatEnded(AIStream *stream, const QUuid &replyID);
    qsizetype indexOfMessage(const QUuid &id) const;

    Settings &m_settings;
    AIProviderFactory &m_factory;
    QList<AIMessage> m_messages;
    QString m_inputText;
    bool m_isStreaming = false;
    std::optional<QString> m_error;
    Tab m_selectedTab = Tab::chat;
    QString m_noteContent;
    QString m_noteTitle;
    QString m_selectedText;
    AIProviderType m_selectedProviderType;
    QString m_selectedModel;
    QMap<AIProviderType, KeyState> m_keyState;
    // Answers to questions older than the last of their kind are dropped.
    quint64 m_presenceRequest = 0;
    quint64 m_providerRequest = 0;
    bool m_providerPending = false;
    std::unique_ptr<AIProviderService> m_provider;
    // The message and the action waiting for the provider.
    ProviderUse m_chatWaiting;
    ProviderUse m_actionWaiting;
    QPointer<AIStream> m_chatStream;
    AIQuickActionState m_quickAction;
};

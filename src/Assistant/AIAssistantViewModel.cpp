/*
 * Holds the AI assistant panel's state: the chat transcript, the input line, the chosen provider
 * and model, whether each provider has a key, the error, and the quick and document actions run
 * through m_quickAction. Providers come asynchronously from AIProviderFactory. Each request raises
 * a counter, and an answer is used only while its counter is still current. A send or an action
 * made while an answer is pending is parked in m_chatWaiting or m_actionWaiting, and
 * providerAnswered later runs it with the provider or a null one. Chat replies stream into an
 * empty assistant message found again by id, so chunks that arrive after a clear are dropped.
 */
#include "Assistant/AIAssistantViewModel.h"

#include "Assistant/AIProviderChoice.h"
#include "Assistant/Providers/AIProviderFactory.h"
#include "Assistant/Providers/AIStream.h"
#include "Base/AppLanguage.h"
#include "Base/ChangeOnly.h"
#include "Store/Text/Graphemes.h"

#include <utility>

using ChangeOnly::assign;

namespace {

// The chat's fixed instructions, Polish whatever the interface speaks.
QString fixedInstructions()
{
    return QStringLiteral(
        "Jesteś asystentem pisania wbudowanym w edytor Markdown (qel Folian). Użytkownik pisze "
        "notatki i prosi Cię o pomoc. Twoje odpowiedzi mogą być bezpośrednio wstawione do "
        "edytora Markdown — gdy piszesz lub generujesz tekst, formatuj go w Markdown, gotowy do "
        "wstawienia. Pracujesz w trybie \"asystent w edytorze\" — Twoje główne zadanie to "
        "pomagać w tworzeniu, edycji i formatowaniu treści Markdown.\n"
        "\n"
        "ZASADY:\n"
        "1. Odpowiadaj W TYM SAMYM JĘZYKU co użytkownik. Jeśli pisze po polsku — odpowiadaj po "
        "polsku.\n"
        "2. Gdy użytkownik prosi o transformację tekstu (tłumaczenie, skrócenie, przepisanie, "
        "poprawę itp.) — zwróć TYLKO wynik. Bez wstępów, wyjaśnień, komentarzy.\n"
        "3. Gdy użytkownik mówi o \"zaznaczonym tekście\" lub \"tym fragmencie\" — odnosi się do "
        "tekstu podanego poniżej w sekcji ZAZNACZONY TEKST. Operuj na nim bezpośrednio.\n"
        "4. Gdy użytkownik zadaje pytanie — odpowiedz zwięźle.\n"
        "5. Formatuj odpowiedzi w Markdown gdy to stosowne.\n"
        "6. NIE pytaj \"jak mogę pomóc\" — po prostu WYKONAJ polecenie.\n"
        "7. Gdy użytkownik prosi o napisanie tekstu (np. \"napisz w edytorze\", \"napisz akapit "
        "o...\") — zwróć gotowy tekst. Użytkownik ma przycisk \"Wstaw w edytorze\" pod Twoją "
        "odpowiedzią.\n"
        "8. Gdy użytkownik prosi o sformatowanie, poprawienie lub zmianę zaznaczonego tekstu — "
        "zwróć poprawioną wersję. Użytkownik ma przycisk \"Zastąp zaznaczenie\" pod Twoją "
        "odpowiedzią.\n"
        "9. NIGDY nie odpowiadaj odmową. Zawsze staraj się wykonać polecenie.");
}

// The one error shown whenever no provider could be had, whatever the reason.
QString missingKeyText()
{
    return AppLanguage::pick(QStringLiteral("Skonfiguruj klucz API w Ustawieniach → Asystent AI"),
                             QStringLiteral("Configure API key in Settings → AI Assistant"));
}

} // namespace

AIAssistantViewModel::AIAssistantViewModel(Settings &settings, AIProviderFactory &factory,
                                           QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_factory(factory)
    , m_selectedProviderType(AIProviderChoice::loadSavedProvider(settings))
    , m_selectedModel(AIProviderChoice::loadSavedModel(settings, m_selectedProviderType))
{
    // The keyring is first asked when the panel is shown (refreshProvider).
    connect(&m_factory, &AIProviderFactory::keysChanged, this, [this] {
        // A key saved or removed in the settings reaches the next request.
        requestProvider();
        refreshKeyPresence();
    });
    // Action failures use the panel's single error, the same one chat failures use.
    connect(&m_quickAction, &AIQuickActionState::failed, this,
            [this](const QString &description) { setError(description); });
}

AIAssistantViewModel::~AIAssistantViewModel()
{
    // Deleting a stream abandons its request without a last signal.
    delete m_chatStream.data();
}

void AIAssistantViewModel::setInputText(const QString &text)
{
    // assign stores the value and reports a change, so the signal fires only when the text really
    // differs.
    if (assign(m_inputText, text))
        emit inputTextChanged();
}

void AIAssistantViewModel::dismissError()
{
    setError(std::nullopt);
}

void AIAssistantViewModel::setSelectedTab(Tab tab)
{
    if (assign(m_selectedTab, tab))
        emit selectedTabChanged();
}

void AIAssistantViewModel::setNoteContent(const QString &content)
{
    if (assign(m_noteContent, content))
        emit noteContentChanged();
}

void AIAssistantViewModel::setNoteTitle(const QString &title)
{
    // Read when a request is made; nothing shows it, so nothing is told.
    m_noteTitle = title;
}

void AIAssistantViewModel::setSelectedText(const QString &text)
{
    if (assign(m_selectedText, text))
        emit selectedTextChanged();
}

void AIAssistantViewModel::setKeyState(AIProviderType type, KeyState state)
{
    // A type never recorded counts as checking, so setting checking on it stores nothing and emits
    // nothing.
    if (m_keyState.value(type, KeyState::checking) == state)
        return;
    m_keyState.insert(type, state);
    emit keyPresenceChanged();
}

void AIAssistantViewModel::refreshKeyPresence()
{
    // Each refresh gets a new number. Answers to an older refresh are ignored, so a slow keyring
    // reply cannot overwrite a newer one.
    const quint64 request = ++m_presenceRequest;
    for (AIProviderType type : AIProviderTypeValues::allCases()) {
        // One query per provider type; each answer sets only its own type's state.
        m_factory.hasKey(type, this, [this, request, type](bool present) {
            if (request == m_presenceRequest)
                setKeyState(type, present ? KeyState::present : KeyState::missing);
        });
    }
}

void AIAssistantViewModel::requestProvider()
{
    // A provider made for an earlier choice or an earlier key is never
    // used again, even when its answer comes after this question.
    m_provider.reset();
    const quint64 request = ++m_providerRequest;
    const AIProviderType type = m_selectedProviderType;
    // Pending stays true until the matching answer arrives. Until then sendMessage and
    // requestAction park their work instead of reporting a missing key.
    m_providerPending = true;
    m_factory.makeProvider(
        type, this, [this, request, type](std::unique_ptr<AIProviderService> provider) {
            // A stale answer changes nothing; the provider it brought is destroyed when the lambda
            // returns.
            if (request != m_providerRequest)
                return;
            m_providerPending = false;
            m_provider = std::move(provider);
            // A null provider is recorded as a missing key.
            setKeyState(type, m_provider ? KeyState::present : KeyState::missing);
            providerAnswered();
        });
}

void AIAssistantViewModel::providerAnswered()
{
    // exchange empties each slot before the call, so a parked use runs once even if it parks
    // something new.
    if (const ProviderUse use = std::exchange(m_chatWaiting, {}))
        use(m_provider.get());
    if (const ProviderUse use = std::exchange(m_actionWaiting, {}))
        use(m_provider.get());
}

void AIAssistantViewModel::refreshProvider()
{
    requestProvider();
    refreshKeyPresence();
}

void AIAssistantViewModel::selectProvider(AIProviderType type)
{
    if (assign(m_selectedProviderType, type))
        emit selectedProviderTypeChanged();
    // The choice is saved even when unchanged. Then this provider's saved model is loaded and a
    // new provider is requested.
    AIProviderChoice::saveSelectedProvider(m_settings, type);
    if (assign(m_selectedModel, AIProviderChoice::loadSavedModel(m_settings, type)))
        emit selectedModelChanged();
    requestProvider();
}

void AIAssistantViewModel::selectModel(const QString &model)
{
    if (assign(m_selectedModel, model))
        emit selectedModelChanged();
    AIProviderChoice::saveSelectedModel(m_settings, model, m_selectedProviderType);
    requestProvider();
}

QString AIAssistantViewModel::buildSystemPrompt() const
{
    QString prompt = fixedInstructions();
    if (!m_noteTitle.isEmpty())
        prompt += QStringLiteral("\n\n## TYTUŁ NOTATKI\n") + m_noteTitle;
    if (!m_selectedText.isEmpty())
        prompt += QStringLiteral("\n\n## ZAZNACZONY TEKST (aktualnie zaznaczony w edytorze)\n") +
            m_selectedText;
    if (!m_noteContent.isEmpty()) {
        // Cut by Graphemes::left to noteContentLimit. A result shorter than the note means text
        // was lost, so a truncation marker follows it.
        QString content = Graphemes::left(m_noteContent, noteContentLimit);
        if (content.size() < m_noteContent.size())
            content += QStringLiteral("\n[...obcięto...]");
        prompt += QStringLiteral("\n\n## PEŁNA TREŚĆ NOTATKI\n") + content;
    }
    return prompt;
}

void AIAssistantViewModel::sendMessage()
{
    // The reply goes into the message that ends the conversation, so a
    // second one must wait for the first.
    if (m_isStreaming)
        return;
    // The untrimmed text is kept so it can be put back exactly if the send is undone.
    const QString typed = m_inputText;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    // The first check asks for a provider when none is held or pending. The second sees whether
    // that request answered at once with nothing. Only then is the key reported missing.
    if (!m_provider && !m_providerPending)
        requestProvider();
    if (!m_provider && !m_providerPending) {
        setError(missingKeyText());
        return;
    }
    // Both messages are posted before streaming starts, so the user sees them at once; later
    // callbacks find them by id.
    const auto [userID, replyID] = postChat(text);
    if (m_provider) {
        streamChat(*m_provider, replyID);
        return;
    }
    // The message shows as sent and its reply as under way while the
    // keyring is asked for the key.
    m_chatWaiting = [this, userID = userID, replyID = replyID,
                     typed](const AIProviderService *provider) {
        // A null provider means no key: the posted pair is withdrawn and the typed text offered
        // back.
        if (provider)
            streamChat(*provider, replyID);
        else
            unpostChat(userID, replyID, typed);
    };
}

std::pair<QUuid, QUuid> AIAssistantViewModel::postChat(const QString &text)
{
    // Clears the input and any earlier error before the new exchange appears.
    setInputText(QString());
    setError(std::nullopt);
    const AIMessage message = AIMessage::make(AIMessage::Role::user, text);
    m_messages.append(message);
    // An empty assistant message marked as streaming, which the chunks fill.
    const AIMessage reply = AIMessage::make(AIMessage::Role::assistant, QString(), true);
    m_messages.append(reply);
    emit messagesChanged();
    setStreaming(true);
    return {message.id, reply.id};
}

void AIAssistantViewModel::streamChat(const AIProviderService &provider, const QUuid &replyID)
{
    QList<AIMessage> request;
    for (const AIMessage &message : std::as_const(m_messages)) {
        // Leaves out the empty placeholder now being filled. An earlier reply that finished empty
        // is still sent.
        if (!(message.isStreaming && message.content.isEmpty()))
            request.append(message);
    }
    // This object becomes the stream's parent. chatEnded deletes the stream later, and the
    // destructor deletes it at once.
    AIStream *stream =
        provider.streamMessage(request, buildSystemPrompt(), chatMaxTokens).release();
    stream->setParent(this);
    m_chatStream = stream;
    connect(stream, &AIStream::chunkReceived, this,
            [this, replyID](const QString &chunk) { chatChunk(replyID, chunk); });
    // The stream is captured so chatEnded can tell whether it is still the current one.
    connect(stream, &AIStream::finished, this,
            [this, stream, replyID] { chatEnded(stream, replyID); });
}

void AIAssistantViewModel::unpostChat(const QUuid &userID, const QUuid &replyID,
                                      const QString &typed)
{
    // No key after all: as if the message had never been sent.
    for (const QUuid &id : {replyID, userID}) {
        // Each message is looked up by id, and one already gone is skipped.
        const qsizetype index = indexOfMessage(id);
        if (index >= 0)
            m_messages.removeAt(index);
    }
    emit messagesChanged();
    setStreaming(false);
    // The typed text comes back only if the user has not started typing something new.
    if (m_inputText.isEmpty())
        setInputText(typed);
    setError(missingKeyText());
}

qsizetype AIAssistantViewModel::indexOfMessage(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id == id)
            return i;
    }
    return -1;
}

void AIAssistantViewModel::chatChunk(const QUuid &replyID, const QString &chunk)
{
    // A conversation cleared meanwhile drops the chunk.
    const qsizetype index = indexOfMessage(replyID);
    if (index < 0)
        return;
    // Chunks are appended in arrival order, and each one emits messagesChanged.
    m_messages[index].content += chunk;
    emit messagesChanged();
}

void AIAssistantViewModel::chatEnded(AIStream *stream, const QUuid &replyID)
{
    const std::optional<AIError> failure = stream->error();
    // The error is read before deletion is scheduled; deleteLater keeps the stream alive until
    // control returns to the event loop.
    stream->deleteLater();
    // A stream that has already been replaced or cleared leaves m_chatStream alone.
    if (m_chatStream == stream)
        m_chatStream = nullptr;
    const qsizetype index = indexOfMessage(replyID);
    if (index >= 0) {
        m_messages[index].isStreaming = false;
        // A reply that failed before its first chunk leaves nothing behind.
        if (failure && m_messages.at(index).content.isEmpty())
            m_messages.removeAt(index);
        emit messagesChanged();
    }
    if (failure)
        setError(failure->errorDescription());
    setStreaming(false);
}

void AIAssistantViewModel::stopChat()
{
    if (m_chatStream) {
        // Streaming is not reset here; chatEnded does that when the stream reports finished.
        m_chatStream->cancel();
    } else if (m_chatWaiting) {
        // Stopped before it was sent: the empty reply stays, as one stopped
        // before its first chunk does.
        m_chatWaiting = {};
        // Clears the flag on every message, the parked reply's included.
        for (AIMessage &message : m_messages)
            message.isStreaming = false;
        emit messagesChanged();
        setStreaming(false);
    }
}

void AIAssistantViewModel::clearChat()
{
    // Stops first, so a parked send cannot post into the cleared list; chunks for a removed reply
    // find no message and are dropped.
    stopChat();
    m_messages.clear();
    emit messagesChanged();
    setError(std::nullopt);
}

void AIAssistantViewModel::requestAction(const std::function<void()> &begin)
{
    if (!m_provider && !m_providerPending)
        requestProvider();
    if (m_provider) {
        begin();
        return;
    }
    if (!m_providerPending) {
        setError(missingKeyText());
        return;
    }
    // Under way while the keyring is asked for the key; the result panel
    // changes only once the action really starts.
    m_quickAction.setWaiting(true);
    // The action is parked until the provider answers; a later request replaces an earlier parked
    // one.
    m_actionWaiting = [this, begin](const AIProviderService *provider) {
        m_quickAction.setWaiting(false);
        if (provider)
            begin();
        else
            setError(missingKeyText());
    };
}

void AIAssistantViewModel::performQuickAction(AIQuickAction action, const QString &text)
{
    // One action at a time: a call made while an action streams is ignored.
    if (m_quickAction.isQuickActionStreaming())
        return;
    requestAction([this, action, text] {
        // The empty check runs only once a provider is known, so an empty call still asks for one
        // and may report a missing key.
        if (text.isEmpty())
            return;
        setError(std::nullopt);
        m_quickAction.setOriginal(text);
        m_quickAction.start(*m_provider, AIActionResultType::replaceSelection,
                            AIQuickActionValues::prompt(action), text, quickActionMaxTokens);
    });
}

void AIAssistantViewModel::performDocumentAction(AIDocumentAction action)
{
    if (m_quickAction.isQuickActionStreaming())
        return;
    // The note is captured now, so the action works on the content as it was when asked, not when
    // the provider answers.
    requestAction([this, action, note = m_noteContent] {
        if (note.isEmpty())
            return;
        setError(std::nullopt);
        m_quickAction.setOriginal(std::nullopt);
        m_quickAction.start(*m_provider, AIDocumentActionValues::resultType(action),
                            AIDocumentActionValues::prompt(action), note, documentActionMaxTokens);
    });
}

void AIAssistantViewModel::applySpellCheckCorrections()
{
    if (m_quickAction.isQuickActionStreaming())
        return;
    requestAction([this, note = m_noteContent] {
        if (note.isEmpty())
            return;
        // The corrections run leaves the original as it was.
        setError(std::nullopt);
        m_quickAction.start(*m_provider, AIActionResultType::replaceDocument,
                            AIDocumentActionValues::spellCheckCorrectionsPrompt(), note,
                            documentActionMaxTokens);
    });
}

void AIAssistantViewModel::stopAction()
{
    // A false result from stop() is taken to mean nothing was running; only then is a parked
    // action dropped and the waiting state cleared.
    if (!m_quickAction.stop() && m_actionWaiting) {
        m_actionWaiting = {};
        m_quickAction.setWaiting(false);
    }
}

void AIAssistantViewModel::setError(const std::optional<QString> &error)
{
    if (assign(m_error, error))
        emit errorChanged();
}

void AIAssistantViewModel::setStreaming(bool streaming)
{
    if (assign(m_isStreaming, streaming))
        emit isStreamingChanged();
}

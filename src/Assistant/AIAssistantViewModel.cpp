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
    // The keyring is first asked when the panel is shown (refreshProvider):
    // a keyring that is slow to start or waits for its password must never
    // hold up the window's start.
    connect(&m_factory, &AIProviderFactory::keysChanged, this, [this] {
        // A key saved or removed in the settings reaches the next request.
        m_provider.reset();
        refreshKeyPresence();
    });
}

AIAssistantViewModel::~AIAssistantViewModel()
{
    // Deleting a stream abandons its request without a last signal.
    delete m_chatStream.data();
    delete m_actionStream.data();
}

void AIAssistantViewModel::setInputText(const QString &text)
{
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

void AIAssistantViewModel::refreshKeyPresence()
{
    QMap<AIProviderType, bool> present;
    for (AIProviderType type : AIProviderTypeValues::allCases())
        present.insert(type, m_factory.hasKey(type));
    if (assign(m_hasKey, present))
        emit keyPresenceChanged();
}

void AIAssistantViewModel::refreshProvider()
{
    m_provider = m_factory.makeProvider(m_selectedProviderType);
    refreshKeyPresence();
}

void AIAssistantViewModel::selectProvider(AIProviderType type)
{
    if (assign(m_selectedProviderType, type))
        emit selectedProviderTypeChanged();
    AIProviderChoice::saveSelectedProvider(m_settings, type);
    if (assign(m_selectedModel, AIProviderChoice::loadSavedModel(m_settings, type)))
        emit selectedModelChanged();
    m_provider = m_factory.makeProvider(type);
}

void AIAssistantViewModel::selectModel(const QString &model)
{
    if (assign(m_selectedModel, model))
        emit selectedModelChanged();
    AIProviderChoice::saveSelectedModel(m_settings, model, m_selectedProviderType);
    m_provider = m_factory.makeProvider(m_selectedProviderType);
}

const AIProviderService *AIAssistantViewModel::resolveProvider()
{
    if (!m_provider)
        m_provider = m_factory.makeProvider(m_selectedProviderType);
    if (!m_provider)
        setError(missingKeyText());
    return m_provider.get();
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
    const QString text = m_inputText.trimmed();
    if (text.isEmpty())
        return;
    const AIProviderService *provider = resolveProvider();
    if (!provider)
        return;
    setInputText(QString());
    setError(std::nullopt);
    m_messages.append(AIMessage::make(AIMessage::Role::user, text));
    const AIMessage reply = AIMessage::make(AIMessage::Role::assistant, QString(), true);
    m_messages.append(reply);
    emit messagesChanged();
    setStreaming(true);

    QList<AIMessage> request;
    for (const AIMessage &message : std::as_const(m_messages)) {
        if (!(message.isStreaming && message.content.isEmpty()))
            request.append(message);
    }
    AIStream *stream =
        provider->streamMessage(request, buildSystemPrompt(), chatMaxTokens).release();
    stream->setParent(this);
    m_chatStream = stream;
    const QUuid replyID = reply.id;
    connect(stream, &AIStream::chunkReceived, this,
            [this, replyID](const QString &chunk) { chatChunk(replyID, chunk); });
    connect(stream, &AIStream::finished, this,
            [this, stream, replyID] { chatEnded(stream, replyID); });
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
    m_messages[index].content += chunk;
    emit messagesChanged();
}

void AIAssistantViewModel::chatEnded(AIStream *stream, const QUuid &replyID)
{
    const std::optional<AIError> failure = stream->error();
    stream->deleteLater();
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
    if (m_chatStream)
        m_chatStream->cancel();
}

void AIAssistantViewModel::clearChat()
{
    stopChat();
    m_messages.clear();
    emit messagesChanged();
    setError(std::nullopt);
}

void AIAssistantViewModel::performQuickAction(AIQuickAction action, const QString &text)
{
    if (m_isQuickActionStreaming)
        return;
    if (!resolveProvider() || text.isEmpty())
        return;
    setError(std::nullopt);
    setQuickActionOriginal(text);
    setQuickActionResult(QString());
    setQuickActionResultType(AIActionResultType::replaceSelection);
    startAction(AIQuickActionValues::prompt(action), text, quickActionMaxTokens);
}

void AIAssistantViewModel::performDocumentAction(AIDocumentAction action)
{
    if (m_isQuickActionStreaming)
        return;
    if (!resolveProvider() || m_noteContent.isEmpty())
        return;
    setError(std::nullopt);
    setQuickActionOriginal(std::nullopt);
    setQuickActionResult(QString());
    setQuickActionResultType(AIDocumentActionValues::resultType(action));
    startAction(AIDocumentActionValues::prompt(action), m_noteContent, documentActionMaxTokens);
}

void AIAssistantViewModel::applySpellCheckCorrections()
{
    if (m_isQuickActionStreaming)
        return;
    if (!resolveProvider() || m_noteContent.isEmpty())
        return;
    setError(std::nullopt);
    setQuickActionResult(QString());
    setQuickActionResultType(AIActionResultType::replaceDocument);
    startAction(AIDocumentActionValues::spellCheckCorrectionsPrompt(), m_noteContent,
                documentActionMaxTokens);
}

void AIAssistantViewModel::startAction(const QString &systemPrompt, const QString &text,
                                       int maxTokens)
{
    setQuickActionStreaming(true);
    const QList<AIMessage> request{AIMessage::make(AIMessage::Role::user, text)};
    AIStream *stream = m_provider->streamMessage(request, systemPrompt, maxTokens).release();
    stream->setParent(this);
    m_actionStream = stream;
    connect(stream, &AIStream::chunkReceived, this, [this](const QString &chunk) {
        setQuickActionResult(m_quickActionResult.value_or(QString()) + chunk);
    });
    connect(stream, &AIStream::finished, this, [this, stream] { actionEnded(stream); });
}

void AIAssistantViewModel::actionEnded(AIStream *stream)
{
    const std::optional<AIError> failure = stream->error();
    stream->deleteLater();
    if (m_actionStream == stream)
        m_actionStream = nullptr;
    if (failure)
        setError(failure->errorDescription());
    setQuickActionStreaming(false);
}

void AIAssistantViewModel::stopAction()
{
    if (m_actionStream)
        m_actionStream->cancel();
}

void AIAssistantViewModel::dismissResult()
{
    setQuickActionResult(std::nullopt);
    setQuickActionOriginal(std::nullopt);
    setQuickActionResultType(AIActionResultType::replaceSelection);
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

void AIAssistantViewModel::setQuickActionStreaming(bool streaming)
{
    if (assign(m_isQuickActionStreaming, streaming))
        emit isQuickActionStreamingChanged();
}

void AIAssistantViewModel::setQuickActionResult(const std::optional<QString> &result)
{
    if (assign(m_quickActionResult, result))
        emit quickActionResultChanged();
}

void AIAssistantViewModel::setQuickActionOriginal(const std::optional<QString> &original)
{
    if (assign(m_quickActionOriginal, original))
        emit quickActionOriginalChanged();
}

void AIAssistantViewModel::setQuickActionResultType(AIActionResultType type)
{
    if (assign(m_quickActionResultType, type))
        emit quickActionResultTypeChanged();
}

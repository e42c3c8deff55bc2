#pragma once

#include "Assistant/AIActionResultType.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AIProviderService;
class AIStream;

// The result of the last quick or document action, and the one stream that
// writes it. Each field announces a change only when its value really
// changed. The stream is owned here: deleting the state abandons it.
class AIQuickActionState : public QObject
{
    Q_OBJECT
public:
    explicit AIQuickActionState(QObject *parent = nullptr);
    ~AIQuickActionState() override;

    const std::optional<QString> &quickActionResult() const { return m_result; }
    const std::optional<QString> &quickActionOriginal() const { return m_original; }
    AIActionResultType quickActionResultType() const { return m_resultType; }
    bool isQuickActionStreaming() const { return m_isStreaming; }

    // Shown as under way (and stoppable) before the stream starts, while the
    // service's provider is awaited; the result stays as it is meanwhile.
    void setWaiting(bool waiting);
    // The text a quick action runs on; none for one on the whole note.
    void setOriginal(const std::optional<QString> &original);
    // Sends the text with the instructions: the result is emptied, takes the
    // given type, and grows chunk by chunk until the stream ends.
    void start(const AIProviderService &provider, AIActionResultType type,
               const QString &systemPrompt, const QString &text, int maxTokens);
    // Ends the stream that runs, what arrived staying; false when none runs.
    bool stop();
    // Closes the result panel.
    void dismissResult();

signals:
    void quickActionResultChanged();
    void quickActionOriginalChanged();
    void quickActionResultTypeChanged();
    void isQuickActionStreamingChanged();
    // The stream ended on an error, told before streaming ends.
    void failed(const QString &description);

private:
    void ended(AIStream *stream);
    void setResult(const std::optional<QString> &result);
    void setResultType(AIActionResultType type);
    void setStreaming(bool streaming);

    std::optional<QString> m_result;
    std::optional<QString> m_original;
    AIActionResultType m_resultType = AIActionResultType::replaceSelection;
    bool m_isStreaming = false;
    QPointer<AIStream> m_stream;
};

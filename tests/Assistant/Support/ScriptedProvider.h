#pragma once

#include "Assistant/Providers/AIProviderFactory.h"
#include "Assistant/Providers/AIProviderService.h"
#include "Assistant/Providers/AIStream.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

// A stream the test plays by hand: chunks, a normal end or an error.
class ScriptedStream : public AIStream
{
public:
    using AIStream::deliver;
    using AIStream::end;
    bool wasAbandoned() const { return m_abandoned; }

protected:
    void abandon() override { m_abandoned = true; }

private:
    bool m_abandoned = false;
};

// Every request the scripted providers were asked for, with its stream.
struct ScriptedCall
{
    AIProviderType type;
    QString apiKey;
    QString model;
    QList<AIMessage> messages;
    QString systemPrompt;
    int maxTokens = 0;
    QPointer<ScriptedStream> stream;
};

class ScriptedProvider : public AIProviderService
{
public:
    ScriptedProvider(AIProviderType type, QString key, QString model,
                     std::shared_ptr<QList<ScriptedCall>> calls)
        : m_type(type)
        , m_key(std::move(key))
        , m_model(std::move(model))
        , m_calls(std::move(calls))
    {
    }

    AIProviderType providerType() const override { return m_type; }

    std::unique_ptr<AIStream> streamMessage(const QList<AIMessage> &messages,
                                            const QString &systemPrompt,
                                            int maxTokens) const override
    {
        auto stream = std::make_unique<ScriptedStream>();
        m_calls->append({m_type, m_key, m_model, messages, systemPrompt, maxTokens, stream.get()});
        return stream;
    }

private:
    AIProviderType m_type;
    QString m_key;
    QString m_model;
    std::shared_ptr<QList<ScriptedCall>> m_calls;
};

// Keys by service in memory; each provider made records into calls. Answers
// come before each call returns, unless held: then each comes when the test
// releases it, telling the keys as they were when it was asked.
class ScriptedProviderFactory : public AIProviderFactory
{
public:
    // The keys are read when asked; a held answer tells what they were then.
    void makeProvider(AIProviderType type, QObject *receiver, ProviderMade done) override
    {
        ++madeCount;
        const std::optional<QString> key =
            keys.contains(type) ? std::optional(keys.value(type)) : std::nullopt;
        answer(receiver, [this, type, key, done = std::move(done)] {
            if (!key)
                done(nullptr);
            else
                done(std::make_unique<ScriptedProvider>(type, *key, modelFor(type), calls));
        });
    }
    void hasKey(AIProviderType type, QObject *receiver, KeyFound done) override
    {
        ++keyQueries;
        answer(receiver, [present = keys.contains(type), done = std::move(done)] { done(present); });
    }
    void setKey(AIProviderType type, const QString &key)
    {
        keys.insert(type, key);
        emit keysChanged();
    }

    void holdAnswers(bool hold) { m_hold = hold; }
    int heldAnswers() const { return int(m_held.size()); }
    void releaseAll()
    {
        while (!m_held.isEmpty())
            m_held.takeFirst()();
    }

    std::function<QString(AIProviderType)> modelFor = [](AIProviderType) { return QString(); };
    QMap<AIProviderType, QString> keys;
    std::shared_ptr<QList<ScriptedCall>> calls = std::make_shared<QList<ScriptedCall>>();
    int madeCount = 0;
    int keyQueries = 0;

private:
    void answer(QObject *receiver, std::function<void()> call)
    {
        if (!m_hold) {
            call();
            return;
        }
        // As the real factory: nobody is told once the receiver is gone.
        m_held.append([receiver = QPointer<QObject>(receiver), call = std::move(call)] {
            if (receiver)
                call();
        });
    }

    bool m_hold = false;
    QList<std::function<void()>> m_held;
};

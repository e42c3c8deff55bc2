#pragma once

#include "Assistant/Providers/AIProviderFactory.h"
#include "Assistant/Providers/AIProviderService.h"
#include "Assistant/Providers/AIStream.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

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

// Keys by service in memory; each provider made records into calls.
class ScriptedProviderFactory : public AIProviderFactory
{
public:
    std::unique_ptr<AIProviderService> makeProvider(AIProviderType type) const override
    {
        ++madeCount;
        if (!keys.contains(type))
            return nullptr;
        return std::make_unique<ScriptedProvider>(type, keys.value(type), modelFor(type), calls);
    }
    bool hasKey(AIProviderType type) const override
    {
        ++keyQueries;
        return keys.contains(type);
    }
    void setKey(AIProviderType type, const QString &key)
    {
        keys.insert(type, key);
        emit keysChanged();
    }

    std::function<QString(AIProviderType)> modelFor = [](AIProviderType) { return QString(); };
    QMap<AIProviderType, QString> keys;
    std::shared_ptr<QList<ScriptedCall>> calls = std::make_shared<QList<ScriptedCall>>();
    mutable int madeCount = 0;
    mutable int keyQueries = 0;
};

#pragma once

#include "Assistant/AIMessage.h"
#include "Assistant/AIProviderType.h"
#include "Assistant/Providers/AIStream.h"

#include <QList>
#include <QString>

#include <memory>

// One language-model service reached with one key and one model. A provider
// holds nothing but those: each stream works on its own copy, so a provider
// may be replaced while its streams run.
class AIProviderService
{
public:
    virtual ~AIProviderService() = default;

    virtual AIProviderType providerType() const = 0;

    // Starts one streaming request with the conversation (oldest first), the
    // instructions for the service and the output limit, and returns at
    // once. Sending begins when the event loop next runs; a request that
    // cannot be built ends the stream with its error then, before anything
    // is sent.
    virtual std::unique_ptr<AIStream> streamMessage(const QList<AIMessage> &messages,
                                                    const QString &systemPrompt,
                                                    int maxTokens) const = 0;
};

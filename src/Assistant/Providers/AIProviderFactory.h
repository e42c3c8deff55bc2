#pragma once

#include "Assistant/AIProviderType.h"
#include "Assistant/Providers/AIProviderService.h"

#include <QObject>

#include <memory>

// Makes the provider of a service; the assistant's seam between its view
// model and the keyring, the settings and the network.
class AIProviderFactory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The provider, or none when the service has no usable key.
    virtual std::unique_ptr<AIProviderService> makeProvider(AIProviderType type) const = 0;
    // Whether the service has a usable key.
    virtual bool hasKey(AIProviderType type) const = 0;

signals:
    // A key was saved or removed: providers made before hold the old one.
    void keysChanged();
};

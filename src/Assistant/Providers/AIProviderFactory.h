#pragma once

#include "Assistant/AIProviderType.h"
#include "Assistant/Providers/AIProviderService.h"

#include <QObject>

#include <functional>
#include <memory>

// Makes the provider of a service; the assistant's seam between its view
// model and the keyring, the settings and the network.
//
// The keyring may take its time, so both questions answer through a
// callback: once, before the call returns or later from the event loop,
// and never after the receiver is destroyed.
class AIProviderFactory : public QObject
{
    Q_OBJECT
public:
    // The provider, or none when the service has no usable key.
    using ProviderMade = std::function<void(std::unique_ptr<AIProviderService> provider)>;
    // Whether the service has a usable key.
    using KeyFound = std::function<void(bool present)>;

    using QObject::QObject;

    virtual void makeProvider(AIProviderType type, QObject *receiver, ProviderMade done) = 0;
    virtual void hasKey(AIProviderType type, QObject *receiver, KeyFound done) = 0;

signals:
    // A key was saved or removed: providers made before hold the old one.
    void keysChanged();
};

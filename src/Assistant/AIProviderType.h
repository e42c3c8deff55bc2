#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The language-model services the assistant can talk to. The raw value names
// the keyring account of the service's key and ends its model setting
// ("aiModel_claude").
enum class AIProviderType {
    claude,
    openai,
    gemini,
};

namespace AIProviderTypeValues {

QList<AIProviderType> allCases();
// "claude", "openai", "gemini".
QString rawValue(AIProviderType type);
// Exactly one of the raw values (case-sensitive, whole string); none otherwise.
std::optional<AIProviderType> fromRawValue(const QString &rawValue);
// The four model identifiers offered for the service, in menu order.
QStringList availableModels(AIProviderType type);
// The first of availableModels(): the model used until the user picks one.
QString defaultModel(AIProviderType type);

} // namespace AIProviderTypeValues

// The short label of a known model identifier ("Sonnet 4.5" for
// "claude-sonnet-4-5-20250929"); any other text is returned unchanged.
QString modelDisplayName(const QString &model);

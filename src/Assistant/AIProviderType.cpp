/*
 * Maps services to their raw names through one static table. It also lists each service's models,
 * with the first taken as the default. Known model identifiers get short display labels.
 */
#include "Assistant/AIProviderType.h"

#include "Base/RawValueTable.h"

#include <utility>

namespace {

const RawValueTable<AIProviderType, QString> &table()
{
    // Built once on the first call; its order is the order allCases returns.
    static const RawValueTable<AIProviderType, QString> rows{
        {AIProviderType::claude, QStringLiteral("claude")},
        {AIProviderType::openai, QStringLiteral("openai")},
        {AIProviderType::gemini, QStringLiteral("gemini")},
    };
    return rows;
}

} // namespace

namespace AIProviderTypeValues {

QList<AIProviderType> allCases()
{
    return table().allCases();
}

QString rawValue(AIProviderType type)
{
    return table().rawValue(type);
}

std::optional<AIProviderType> fromRawValue(const QString &text)
{
    return table().fromRawValue(text);
}

QStringList availableModels(AIProviderType type)
{
    // Gemini breaks out to the final return, so every path returns a list.
    switch (type) {
    case AIProviderType::claude:
        return {QStringLiteral("claude-sonnet-4-5-20250929"),
                QStringLiteral("claude-haiku-4-5-20251001"),
                QStringLiteral("claude-sonnet-4-20250514"),
                QStringLiteral("claude-haiku-4-20250514")};
    case AIProviderType::openai:
        return {QStringLiteral("gpt-4o"), QStringLiteral("gpt-4o-mini"), QStringLiteral("o3-mini"),
                QStringLiteral("gpt-4-turbo")};
    case AIProviderType::gemini:
        break;
    }
    return {QStringLiteral("gemini-2.0-flash"), QStringLiteral("gemini-2.0-flash-lite"),
            QStringLiteral("gemini-1.5-pro"), QStringLiteral("gemini-1.5-flash")};
}

QString defaultModel(AIProviderType type)
{
    // Every branch of availableModels returns four entries, so constFirst always has one.
    // Reordering a list changes that service's default.
    return availableModels(type).constFirst();
}

} // namespace AIProviderTypeValues

QString modelDisplayName(const QString &model)
{
    // A static array of Latin-1 pairs, searched in order on each call.
    static const std::pair<const char *, const char *> labels[] = {
        {"claude-sonnet-4-5-20250929", "Sonnet 4.5"},
        {"claude-haiku-4-5-20251001", "Haiku 4.5"},
        {"claude-sonnet-4-20250514", "Sonnet 4"},
        {"claude-haiku-4-20250514", "Haiku 4"},
        {"gpt-4o", "GPT-4o"},
        {"gpt-4o-mini", "GPT-4o mini"},
        {"o3-mini", "o3-mini"},
        {"gpt-4-turbo", "GPT-4 Turbo"},
        {"gemini-2.0-flash", "2.0 Flash"},
        {"gemini-2.0-flash-lite", "2.0 Flash Lite"},
        {"gemini-1.5-pro", "1.5 Pro"},
        {"gemini-1.5-flash", "1.5 Flash"},
    };
    for (const auto &[identifier, label] : labels) {
        // An exact comparison. An identifier not listed, such as one stored by hand, is shown
        // unchanged.
        if (model == QLatin1String(identifier))
            return QString::fromLatin1(label);
    }
    return model;
}

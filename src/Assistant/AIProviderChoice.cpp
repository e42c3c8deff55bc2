/*
 * Reads and writes the chosen service and each service's model in Settings, keying a model by the
 * service's raw name.
 */
#include "Assistant/AIProviderChoice.h"

#include "Base/Settings.h"

namespace AIProviderChoice {

AIProviderType loadSavedProvider(const Settings &settings)
{
    // An empty or unrecognised stored name falls back to claude.
    return AIProviderTypeValues::fromRawValue(settings.aiProvider())
        .value_or(AIProviderType::claude);
}

void saveSelectedProvider(Settings &settings, AIProviderType type)
{
    settings.setAiProvider(AIProviderTypeValues::rawValue(type));
}

QString loadSavedModel(const Settings &settings, AIProviderType type)
{
    // Whatever Settings returns for this key comes back as is, without checking it against
    // availableModels.
    return settings.aiModel(AIProviderTypeValues::rawValue(type));
}

void saveSelectedModel(Settings &settings, const QString &model, AIProviderType type)
{
    settings.setAiModel(AIProviderTypeValues::rawValue(type), model);
}

} // namespace AIProviderChoice

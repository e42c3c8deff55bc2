#pragma once

#include "Assistant/AIProviderType.h"

#include <QString>

class Settings;

// The chosen service and the chosen model of each service, kept in the
// settings under "aiProvider" and "aiModel_<raw value>".
namespace AIProviderChoice {

// The stored service; "claude" when nothing or no service's raw value is
// stored (the comparison is exact).
AIProviderType loadSavedProvider(const Settings &settings);
void saveSelectedProvider(Settings &settings, AIProviderType type);
// The stored model of the service, as stored (not checked against the
// catalogue); the service's default model when none is stored.
QString loadSavedModel(const Settings &settings, AIProviderType type);
void saveSelectedModel(Settings &settings, const QString &model, AIProviderType type);

} // namespace AIProviderChoice

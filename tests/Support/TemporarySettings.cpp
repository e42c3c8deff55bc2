#include "Support/TemporarySettings.h"

TemporarySettings::TemporarySettings()
    : m_path(m_dir.filePath(QStringLiteral("settings.ini")))
{
    Settings::useFileForShared(m_path);
}

/*
 * The members depend on their declaration order: the folder is made first, then the file path
 * inside it, the settings over that file, and the binding over those settings.
 */
#include "Support/TemporarySettings.h"

TemporarySettings::TemporarySettings()
    : m_path(m_dir.filePath(QStringLiteral("settings.ini")))
    , m_settings(m_path)
    , m_binding(m_settings)
{
}

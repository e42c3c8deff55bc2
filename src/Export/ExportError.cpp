#include "Export/ExportError.h"

ExportError::ExportError(Kind kind, const QString &message)
    : AppError(message)
    , m_kind(kind)
{
}

ExportError ExportError::epubCreationFailed(const QString &message)
{
    return ExportError(Kind::epubCreationFailed,
                       QStringLiteral("EPUB creation failed: ") + message);
}

ExportError ExportError::encodingFailed()
{
    return ExportError(Kind::encodingFailed, QStringLiteral("Failed to encode content"));
}

ExportError ExportError::fileWriteFailed()
{
    return ExportError(Kind::fileWriteFailed, QStringLiteral("Failed to write file"));
}

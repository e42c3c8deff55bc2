/*
 * Builds the export's errors through named factories, each pairing a Kind with its message text;
 * the constructor is private, so outside callers get an ExportError only from one of these
 * factories.
 */
#include "Export/ExportError.h"

#include "Base/AppLanguage.h"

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

ExportError ExportError::pageTooLarge(qsizetype maxLength)
{
    // Integer division gives whole mebibytes rounded down: a maxLength of 52428801 (50 MiB plus
    // one byte) shows as 50, and any limit below 1048576 shows as 0.
    const QString limit = QString::number(maxLength / (1024 * 1024));
    return ExportError(
        Kind::pageTooLarge,
        AppLanguage::pick(
            QStringLiteral("Z osadzonymi obrazami eksport miałby ponad %1 MB, więcej, niż da się "
                           "bezpiecznie zbudować i otworzyć. Każde odwołanie do obrazu osadza go "
                           "od nowa: pokaż mniej lub mniejsze obrazy.")
                .arg(limit),
            QStringLiteral("With its images embedded, the export would pass %1 MB, more than can "
                           "safely be built and opened. Every reference to an image embeds it "
                           "again: show fewer or smaller images.")
                .arg(limit)));
}

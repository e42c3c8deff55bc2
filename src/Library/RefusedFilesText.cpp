/*
 * Builds the text the user reads about files that were left out. notOpened pairs each refusal's
 * file name with reason's phrase, and bulleted lists at most ten such lines, then one line
 * counting the rest. AppLanguage::pick chooses each phrase in Polish or English.
 */
#include "Library/RefusedFilesText.h"

#include "Base/AppLanguage.h"
#include "Platform/FileSizeLimits.h"

namespace RefusedFilesText {

namespace {

// More names than this are counted, not listed: the alert stays on screen.
constexpr int listedNames = 10;

} // namespace

QString bulleted(const QStringList &names)
{
    QString text;
    // names.mid(0, listedNames) yields at most ten names, and fewer when the list is shorter; an
    // empty list leaves the text empty.
    for (const QString &name : names.mid(0, listedNames))
        text += QStringLiteral("\n  • ") + name;
    // Example: 13 names give ten bullets, then one line with %1 = 13 - 10 = 3.
    if (names.size() > listedNames)
        text += AppLanguage::pick(QStringLiteral("\n  … i jeszcze %1"),
                                  QStringLiteral("\n  … and %1 more"))
                    .arg(names.size() - listedNames);
    return text;
}

QString reason(const LocalMarkdownFile::Refusal &refusal)
{
    using LocalMarkdownFile::ReadFailure;
    switch (refusal.failure) {
    // none and unreadable both break out to the generic phrase below, so a refusal without a
    // specific failure still reads as unreadable.
    case ReadFailure::none:
        break;
    case ReadFailure::missing:
        return AppLanguage::pick(QStringLiteral("plik nie istnieje"),
                                 QStringLiteral("the file does not exist"));
    case ReadFailure::folder:
        return AppLanguage::pick(QStringLiteral("to folder, nie plik"),
                                 QStringLiteral("it is a folder, not a file"));
    case ReadFailure::notRegularFile:
        return AppLanguage::pick(QStringLiteral("to nie jest zwykły plik"),
                                 QStringLiteral("it is not a regular file"));
    case ReadFailure::permissionDenied:
        return AppLanguage::pick(QStringLiteral("brak uprawnień do odczytu"),
                                 QStringLiteral("no permission to read it"));
    case ReadFailure::tooLarge:
        return AppLanguage::pick(QStringLiteral("plik jest większy niż %1 MB"),
                                 QStringLiteral("the file is larger than %1 MB"))
            .arg(FileSizeLimits::maxTextFileMegabytes);
    case ReadFailure::notUtf8:
        return AppLanguage::pick(QStringLiteral("tekst nie jest zapisany w UTF-8"),
                                 QStringLiteral("its text is not in UTF-8"));
    case ReadFailure::unreadable:
        break;
    }
    const QString unreadable = AppLanguage::pick(QStringLiteral("nie można go odczytać"),
                                                 QStringLiteral("it cannot be read"));
    // Example: a detail X gives "it cannot be read (X)"; an empty detail adds no parentheses.
    return refusal.detail.isEmpty()
        ? unreadable
        : unreadable + QStringLiteral(" (") + refusal.detail + QLatin1Char(')');
}

QString notOpened(const QList<LocalMarkdownFile::Refusal> &refusals)
{
    QStringList lines;
    for (const LocalMarkdownFile::Refusal &refusal : refusals)
        lines.append(refusal.fileName + QStringLiteral(": ") + reason(refusal));
    // Each bullet begins with its own line break, so the result is the heading followed by one
    // line per file.
    return AppLanguage::pick(QStringLiteral("Nie otwarto:"), QStringLiteral("Not opened:")) +
        bulleted(lines);
}

} // namespace RefusedFilesText

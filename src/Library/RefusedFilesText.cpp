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
    for (const QString &name : names.mid(0, listedNames))
        text += QStringLiteral("\n  • ") + name;
    if (names.size() > listedNames)
        text += AppLanguage::pick(QStringLiteral("\n  … i jeszcze %1"),
                                  QStringLiteral("\n  … and %1 more"))
                    .arg(names.size() - listedNames);
    return text;
}

QString tooLargeToOpen(const QStringList &names)
{
    return AppLanguage::pick(QStringLiteral("Nie otwarto:"), QStringLiteral("Not opened:")) +
        bulleted(names) + QStringLiteral("\n\n") +
        AppLanguage::pick(QStringLiteral("Pliki większe niż %1 MB nie są otwierane."),
                          QStringLiteral("Files larger than %1 MB are not opened."))
            .arg(FileSizeLimits::maxTextFileMegabytes);
}

} // namespace RefusedFilesText

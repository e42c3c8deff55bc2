/*
 * Decides from a file's extension whether each entry takes it, builds file-dialog name patterns
 * from the same table, and turns a readable file into an open request carrying its bookmark. The
 * `types` table drives both accepts() and namePatterns(), so one row added there changes the check
 * and the dialog filter together. open() reads the text first and only then calls the caller's
 * bookmark maker; either failure leaves `request` empty and fills `refusal`.
 */
#include "Library/LocalFileOpening.h"

#include "Base/AppError.h"

#include <QFileInfo>
#include <QUrl>

#include <array>
#include <utility>

namespace LocalFileOpening {

namespace {

// Every type a file is opened as, and which places take it.
struct Type
{
    QLatin1String extension;
    bool givenToProgram;
    bool openDialogOrFolder;
};

// clang-format off
constexpr std::array types{
    //   extension                 given   dialog or folder
    Type{QLatin1String("md"),       true,  true},
    Type{QLatin1String("markdown"), true,  true},
    Type{QLatin1String("mdown"),    true,  true},
    Type{QLatin1String("mkd"),      true,  true},
    Type{QLatin1String("txt"),      false, true},
};
// clang-format on

} // namespace

bool accepts(Entry entry, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // -1 means no dot and 0 a leading dot: ".md" gives 0 and is refused, while "a.md" gives 1 with
    // extension "md".
    if (dot <= 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    // The first matching row decides; an extension in no row is refused for both entries.
    for (const Type &type : types) {
        if (extension.compare(type.extension, Qt::CaseInsensitive) == 0)
            return entry == Entry::givenToProgram ? type.givenToProgram : type.openDialogOrFolder;
    }
    return false;
}

QStringList namePatterns(Entry entry)
{
    QStringList patterns;
    for (const Type &type : types) {
        if (!(entry == Entry::givenToProgram ? type.givenToProgram : type.openDialogOrFolder))
            continue;
        // "?*." demands a character before the dot, as accepts() does; "md" becomes "?*.[mM][dD]".
        QString pattern = QStringLiteral("?*.");
        for (const QChar letter : QString(type.extension))
            pattern += QLatin1Char('[') + letter.toLower() + letter.toUpper() + QLatin1Char(']');
        patterns.append(pattern);
    }
    return patterns;
}

Opening open(const QString &path, const BookmarkMaker &makeBookmark)
{
    Opening opening;
    LocalMarkdownFile::Reading reading = LocalMarkdownFile::read(path);
    if (!reading.text) {
        opening.refusal = reading.refusal(path);
        return opening;
    }
    QByteArray bookmark;
    try {
        bookmark = makeBookmark(path);
    } catch (const AppError &error) {
        opening.refusal = {QFileInfo(path).fileName(), LocalMarkdownFile::ReadFailure::unreadable,
                           error.message()};
        opening.bookmarkFailed = true;
        return opening;
    }
    opening.request =
        LocalFileOpenRequest{QUrl::fromLocalFile(path), std::move(*reading.text), bookmark};
    return opening;
}

} // namespace LocalFileOpening

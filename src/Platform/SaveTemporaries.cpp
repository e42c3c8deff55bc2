#include "Platform/SaveTemporaries.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace SaveTemporaries {

namespace {

constexpr int suffixLength = 7; // a 32-bit number in base 36
constexpr qsizetype longestName = 255;
// What tells the program's temporaries from the user's files.
constexpr char mark[] = ".qel-folian-save-";
constexpr qsizetype markLength = sizeof mark - 1;

// The part of the temporary's name that tells its file: the name itself,
// or, when the whole would be too long, its start and a hash of it.
QString stemFor(const QString &fileName)
{
    // "." before, the mark and the suffix after.
    const qsizetype room = longestName - 1 - markLength - suffixLength;
    if (QFile::encodeName(fileName).size() <= room)
        return fileName;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(fileName), QCryptographicHash::Sha1)
            .toHex()
            .left(12));
    QString start = fileName.left(room);
    // Cut by characters (never within one) until the start and the hash fit.
    while (!start.isEmpty() && QFile::encodeName(start).size() + 1 + hash.size() > room)
        start.chop(start.back().isLowSurrogate() && start.size() > 1 ? 2 : 1);
    return start + u'~' + hash;
}

bool isSuffix(const char *text)
{
    for (int i = 0; i < suffixLength; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return text[suffixLength] == '\0';
}

} // namespace

QString nameFor(const QString &fileName, quint32 random)
{
    return u'.' + stemFor(fileName) + QLatin1String(mark) +
        QString::number(random, 36).rightJustified(suffixLength, u'0');
}

void removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    const QByteArray prefix =
        QFile::encodeName(u'.' + stemFor(info.fileName()) + QLatin1String(mark));
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR *entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0 ||
            !isSuffix(name + prefix.size()) || fileName == name)
            continue;
        struct stat st;
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != user)
            continue;
        ::unlinkat(folder, name, 0);
    }
    ::closedir(entries); // closes the folder too
}

} // namespace SaveTemporaries

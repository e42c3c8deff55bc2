#include "Base/UserFileWriter.h"

#include "Base/AppLanguage.h"
#include "Platform/AtomicFileWriter.h"

#include <QFileInfo>

namespace UserFileWriter {

bool write(const QString &path, const QByteArray &bytes, QString *reason)
{
    QString error;
    AtomicFileWriter::Failure failure = AtomicFileWriter::Failure::none;
    if (AtomicFileWriter::write(path, bytes, &error, &failure))
        return true;
    if (!reason)
        return false;
    const QString name = QFileInfo(path).fileName();
    switch (failure) {
    case AtomicFileWriter::Failure::notRegularFile:
        *reason = AppLanguage::pick(
            QStringLiteral("„%1” nie jest zwykłym plikiem (może to być folder, potok, urządzenie "
                           "lub gniazdo), więc nie zostanie zastąpiony")
                .arg(name),
            QStringLiteral("“%1” is not a regular file (it may be a folder, a pipe, a device or a "
                           "socket), so it is not replaced")
                .arg(name));
        break;
    case AtomicFileWriter::Failure::readOnly:
        *reason = AppLanguage::pick(QStringLiteral("„%1” jest tylko do odczytu").arg(name),
                                    QStringLiteral("“%1” is read-only").arg(name));
        break;
    case AtomicFileWriter::Failure::none:
    case AtomicFileWriter::Failure::system:
        *reason = error;
        break;
    }
    return false;
}

} // namespace UserFileWriter

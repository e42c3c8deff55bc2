/*
 * Wraps the atomic write with a reason the user can read. On failure it always logs the system's
 * message with the full path. Then, only when a reason pointer is given, it chooses the text by
 * the kind of failure. A path that is not a regular file, or that is read-only, is named by its
 * base name in the app's own words. Any other failure is described by FileFailureText from the
 * error number.
 */
#include "Base/UserFileWriter.h"

#include "Base/AppLanguage.h"
#include "Base/FileFailureText.h"
#include "Base/Log.h"
#include "Platform/AtomicFileWriter.h"

#include <QFileInfo>

namespace UserFileWriter {

bool write(const QString &path, const QByteArray &bytes, QString *reason)
{
    QString error;
    AtomicFileWriter::Failure failure = AtomicFileWriter::Failure::none;
    int errorNumber = 0;
    if (AtomicFileWriter::write(path, bytes, &error, &failure, &errorNumber))
        return true;
    // The system's words, for the log; the user reads the cause.
    Log::line(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + error);
    // The log line above is written even when no reason is asked for; such a caller gets only
    // false.
    if (!reason)
        return false;
    // Only the file name appears in the two messages worded here; the system case below is given
    // the whole path.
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
    // A failed write that reports no failure kind is treated like a system failure, so its reason
    // still comes from the error number.
    case AtomicFileWriter::Failure::none:
    case AtomicFileWriter::Failure::system:
        *reason = FileFailureText::writing(path, errorNumber);
        break;
    }
    return false;
}

} // namespace UserFileWriter

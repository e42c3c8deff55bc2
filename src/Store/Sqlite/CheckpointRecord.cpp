/*
 * Keeps the checkpoint record as a small text file whose lines come in a fixed order: a heading, a
 * stage line, then six "name value" lines giving the store file's device, inode, size and
 * modification time and the log's device and inode. write builds that text and commits it through
 * QSaveFile, and read parses it back, refusing anything that strays from the layout. of assembles
 * a record from a file state plus the identity of whatever "-wal" file sits beside the store at
 * that moment, and describes compares a record with the store file as it stands now.
 */
#include "Store/Sqlite/CheckpointRecord.h"

#include "Platform/RegularFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace {

const QByteArray heading = QByteArrayLiteral("qel Folian store file record 1");

// Accepts a line only when it begins with the exact name and one space, then reads the rest as a
// 64-bit integer: with name "inode", "inode 42" gives 42, while "inode42" or "inode x" give
// nothing.
std::optional<std::int64_t> number(const QByteArray &line, const QByteArray &name)
{
    if (!line.startsWith(name + ' '))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = line.mid(name.size() + 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString CheckpointRecord::pathFor(const QString &storePath)
{
    return storePath + QStringLiteral(".checkpointed");
}

std::optional<CheckpointRecord> CheckpointRecord::read(const QString &storePath)
{
    // A record is a few lines: anything larger, or anything but a regular
    // file (a FIFO would hold the launch), is not one of ours.
    const RegularFile::Contents contents =
        RegularFile::read(pathFor(storePath), 4096, RegularFile::Links::refuse);
    if (!contents.ok())
        return std::nullopt;
    const QList<QByteArray> lines = contents.bytes.split('\n');
    // write ends every line with a newline, so a whole record splits into nine parts with an empty
    // last one; fewer than eight means the record was cut short, and anything after the eighth is
    // ignored.
    if (lines.size() < 8 || lines.at(0) != heading)
        return std::nullopt;
    CheckpointRecord record;
    if (lines.at(1) == "stage copying")
        record.stage = Stage::copying;
    else if (lines.at(1) == "stage copied")
        record.stage = Stage::copied;
    else
        return std::nullopt;
    // Each field is looked for on its own fixed line, so a record whose lines are reordered is
    // refused rather than searched.
    const auto device = number(lines.at(2), "device");
    const auto inode = number(lines.at(3), "inode");
    const auto size = number(lines.at(4), "size");
    const auto modified = number(lines.at(5), "modified");
    const auto logDevice = number(lines.at(6), "log-device");
    const auto logInode = number(lines.at(7), "log-inode");
    if (!device || !inode || !size || !modified || !logDevice || !logInode)
        return std::nullopt;
    record.file.file = FileIdentity{dev_t(*device), ino_t(*inode)};
    record.file.size = *size;
    record.file.modifiedNanoseconds = *modified;
    // write stores "no log" as inode 0, so a zero inode reads back as no log and the log-device
    // line is then ignored.
    if (*logInode != 0)
        record.log = FileIdentity{dev_t(*logDevice), ino_t(*logInode)};
    return record;
}

bool CheckpointRecord::write(const QString &storePath) const
{
    // The lines must keep the order read expects: heading, stage, then device, inode, size,
    // modified, log-device, log-inode.
    QByteArray text = heading + '\n';
    text += stage == Stage::copying ? "stage copying\n" : "stage copied\n";
    text += "device " + QByteArray::number(qulonglong(file.file.device)) + '\n';
    text += "inode " + QByteArray::number(qulonglong(file.file.inode)) + '\n';
    text += "size " + QByteArray::number(qlonglong(file.size)) + '\n';
    text += "modified " + QByteArray::number(qlonglong(file.modifiedNanoseconds)) + '\n';
    text += "log-device " + QByteArray::number(qulonglong(log ? log->device : 0)) + '\n';
    text += "log-inode " + QByteArray::number(qulonglong(log ? log->inode : 0)) + '\n';
    QSaveFile out(pathFor(storePath));
    // Without the direct-write fallback QSaveFile never writes into the record in place; if it
    // cannot use a temporary file, writing fails and the old record stays.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A buffered write that fails at flush could still be committed empty.
    if (out.write(text) != text.size() || !out.flush()) {
        // Discarding the temporary file leaves the old record as it was.
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool CheckpointRecord::remove(const QString &storePath)
{
    const QString path = pathFor(storePath);
    // Also true when there was no record to begin with; false only while a record is still there.
    return QFile::remove(path) || !QFile::exists(path);
}

CheckpointRecord CheckpointRecord::of(Stage stage, const StoreFileState &file,
                                      const QString &storePath)
{
    // The log identity is taken now; when no "-wal" file exists it is nothing.
    return {stage, file, FileIdentity::of(storePath + QStringLiteral("-wal"))};
}

bool CheckpointRecord::describes(const std::optional<StoreFileState> &current) const
{
    if (!current)
        return false;
    // While copying, the program's own writes have changed size and time, so only the file
    // identity is compared; a copied record needs the whole state to match.
    if (stage == Stage::copying)
        return current->file == file.file;
    return *current == file;
}

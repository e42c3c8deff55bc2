#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Cuts a body that arrives in pieces into lines. Bytes are split at each
// line feed and a carriage return before it is dropped, and only then is a
// line decoded as UTF-8, so a CRLF or a multi-byte character torn apart by
// two reads comes out whole.
class LineSplitter
{
public:
    // The lines completed by these bytes, in order, without their breaks.
    QStringList feed(QByteArrayView bytes);
    // The last line, when the body ended without a line feed after it.
    std::optional<QString> finish();

private:
    static QString decode(QByteArrayView line);

    QByteArray m_pending;
};

#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// The outcome of one export: the complete bytes of the file, or the text of
// the failure as the user sees it.
class ExportResult
{
public:
    // An empty success; for value containers.
    ExportResult() = default;

    static ExportResult success(QByteArray bytes)
    {
        ExportResult result;
        result.m_bytes = std::move(bytes);
        return result;
    }
    static ExportResult failure(QString message)
    {
        ExportResult result;
        result.m_failed = true;
        result.m_errorMessage = std::move(message);
        return result;
    }

    bool succeeded() const { return !m_failed; }
    const QByteArray &bytes() const { return m_bytes; }
    const QString &errorMessage() const { return m_errorMessage; }

private:
    bool m_failed = false;
    QByteArray m_bytes;
    QString m_errorMessage;
};

Q_DECLARE_METATYPE(ExportResult)

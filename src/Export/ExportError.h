#pragma once

#include "Base/AppError.h"

// A failure of an export. The texts are English only, like the other
// errors that come from the export machinery.
class ExportError : public AppError
{
public:
    enum class Kind { epubCreationFailed, encodingFailed, fileWriteFailed };

    // "EPUB creation failed: " followed directly by the message.
    static ExportError epubCreationFailed(const QString &message);
    // "Failed to encode content".
    static ExportError encodingFailed();
    // "Failed to write file".
    static ExportError fileWriteFailed();

    Kind kind() const { return m_kind; }

private:
    ExportError(Kind kind, const QString &message);

    Kind m_kind;
};

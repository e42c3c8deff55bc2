#pragma once

#include "Base/AppError.h"

// A failure of an export. The texts are English only, like the other
// errors that come from the export machinery, but for pageTooLarge: that one
// asks the user to change the note, in the interface language.
class ExportError : public AppError
{
public:
    enum class Kind { epubCreationFailed, encodingFailed, fileWriteFailed, pageTooLarge };

    // "EPUB creation failed: " followed directly by the message.
    static ExportError epubCreationFailed(const QString &message);
    // "Failed to encode content".
    static ExportError encodingFailed();
    // "Failed to write file".
    static ExportError fileWriteFailed();
    // The page with its images embedded would be longer than maxLength
    // characters (about as many bytes): what to do instead, in the
    // interface language.
    static ExportError pageTooLarge(qsizetype maxLength);

    Kind kind() const { return m_kind; }

private:
    ExportError(Kind kind, const QString &message);

    Kind m_kind;
};

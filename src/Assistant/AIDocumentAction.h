#pragma once

#include "Assistant/AIActionResultType.h"

#include <QList>
#include <QString>

#include <optional>

// A fixed action on the whole note.
enum class AIDocumentAction {
    generateTOC,
    spellCheck,
    summarize,
    shortenDocument,
    translateToEnglish,
    translateToPolish,
    simplify,
    makeProfessional,
};

namespace AIDocumentActionValues {

QList<AIDocumentAction> allCases();
// The case name ("generateTOC").
QString rawValue(AIDocumentAction action);
std::optional<AIDocumentAction> fromRawValue(const QString &rawValue);
// The button title in the interface language current at the call.
QString title(AIDocumentAction action);
// What the result panel offers to do with the action's result.
AIActionResultType resultType(AIDocumentAction action);
// The English instruction sent as the system prompt.
QString prompt(AIDocumentAction action);
// The instruction of the corrections run that may follow a spelling review.
// It sends the note again, not the review.
QString spellCheckCorrectionsPrompt();

} // namespace AIDocumentActionValues

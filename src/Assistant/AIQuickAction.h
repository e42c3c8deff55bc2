#pragma once

#include <QList>
#include <QString>

#include <optional>

// A fixed rewrite of a piece of text (the editor's selection). Its result
// always replaces the selection.
enum class AIQuickAction {
    improveStyle,
    fixGrammar,
    shorten,
    expand,
    translateToEnglish,
    translateToPolish,
    simplify,
    makeProfessional,
};

namespace AIQuickActionValues {

QList<AIQuickAction> allCases();
// The case name ("improveStyle").
QString rawValue(AIQuickAction action);
std::optional<AIQuickAction> fromRawValue(const QString &rawValue);
// The button title in the interface language current at the call.
QString title(AIQuickAction action);
// The English instruction sent as the system prompt; the same in every
// interface language.
QString prompt(AIQuickAction action);

} // namespace AIQuickActionValues

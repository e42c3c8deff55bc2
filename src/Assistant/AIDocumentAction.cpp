/*
 * Keeps each document action's texts in one table: its raw name, its Polish and English titles,
 * its result kind and its instruction. The table is indexed by the enum's value, and each public
 * lookup reads one column of the action's row. fromRawValue walks allCases and compares raw names
 * exactly. Titles are picked when called, so a title read before a language change keeps the old
 * language. The corrections instruction sits outside the table because no action of its own owns
 * it.
 */
#include "Assistant/AIDocumentAction.h"

#include "Base/AppLanguage.h"

namespace {

// One row per action. Rows must stay in the enum's order, because texts indexes the table by the
// enum's underlying value.
struct DocumentActionTexts
{
    // Kept as a plain char pointer and turned into a QString on each rawValue call with
    // fromLatin1, so raw names must stay within Latin-1.
    const char *rawValue;
    QString polishTitle;
    QString englishTitle;
    AIActionResultType resultType;
    QString prompt;
};

const DocumentActionTexts &texts(AIDocumentAction action)
{
    // A function-local static, built once on the first call; its QStrings then live for the rest
    // of the program.
    static const DocumentActionTexts table[] = {
        {"generateTOC", QStringLiteral("Spis treści"), QStringLiteral("Table of Contents"),
         AIActionResultType::insertAtTop,
         QStringLiteral("Analyze the following Markdown document and generate a table of "
                        "contents based on its headings. Format it as a Markdown list with "
                        "clickable links. Use this format:\n"
                        "- [Heading Text](#heading-text)\n"
                        "  - [Sub Heading](#sub-heading)\n"
                        "Generate anchor links by lowercasing the heading, replacing spaces with "
                        "hyphens, and removing special characters. For Polish characters: ą→a, "
                        "ć→c, ę→e, ł→l, ń→n, ó→o, ś→s, ź→z, ż→z. Return ONLY the table of "
                        "contents, nothing else.")},
        {"spellCheck", QStringLiteral("Sprawdź pisownię"), QStringLiteral("Spell Check"),
         AIActionResultType::review,
         QStringLiteral("Check the following text for spelling and grammar errors. For each "
                        "error found, show the incorrect text, the correction, and a brief "
                        "explanation. Format as a numbered list. Reply in the same language as "
                        "the document.")},
        {"summarize", QStringLiteral("Podsumuj"), QStringLiteral("Summarize"),
         AIActionResultType::copyOnly,
         QStringLiteral("Summarize the following document concisely. Capture the key points and "
                        "main ideas. Reply in the same language as the document. Return ONLY the "
                        "summary, nothing else.")},
        {"shortenDocument", QStringLiteral("Skróć dokument"), QStringLiteral("Shorten Document"),
         AIActionResultType::replaceDocument,
         QStringLiteral("Shorten the following document while preserving all key information "
                        "and meaning. Keep the same language, style, and Markdown formatting. "
                        "Return ONLY the shortened document, nothing else.")},
        {"translateToEnglish", QStringLiteral("Przetłumacz na angielski"),
         QStringLiteral("Translate to English"), AIActionResultType::replaceDocument,
         QStringLiteral("Translate the following document to English. Preserve all Markdown "
                        "formatting. Return ONLY the translated document, nothing else.")},
        {"translateToPolish", QStringLiteral("Przetłumacz na polski"),
         QStringLiteral("Translate to Polish"), AIActionResultType::replaceDocument,
         QStringLiteral("Translate the following document to Polish. Preserve all Markdown "
                        "formatting. Return ONLY the translated document, nothing else.")},
        {"simplify", QStringLiteral("Uprość"), QStringLiteral("Simplify"),
         AIActionResultType::replaceDocument,
         QStringLiteral("Simplify the following document. Use shorter sentences and simpler "
                        "vocabulary. Keep the same language and Markdown formatting. Return ONLY "
                        "the simplified document, nothing else.")},
        {"makeProfessional", QStringLiteral("Sformalizuj"), QStringLiteral("Make Professional"),
         AIActionResultType::replaceDocument,
         QStringLiteral("Rewrite the following document in a professional, formal tone. Keep "
                        "the same language and Markdown formatting. Return ONLY the rewritten "
                        "document, nothing else.")},
    };
    // The index is the enum's value, for example generateTOC 0 and makeProfessional 7. An enum
    // case added without a matching row here would index past the end of the table.
    return table[static_cast<int>(action)];
}

} // namespace

namespace AIDocumentActionValues {

QList<AIDocumentAction> allCases()
{
    // Listed in enum order. fromRawValue walks this list, so on a name clash the first listed case
    // wins.
    return {AIDocumentAction::generateTOC,        AIDocumentAction::spellCheck,
            AIDocumentAction::summarize,          AIDocumentAction::shortenDocument,
            AIDocumentAction::translateToEnglish, AIDocumentAction::translateToPolish,
            AIDocumentAction::simplify,           AIDocumentAction::makeProfessional};
}

QString rawValue(AIDocumentAction action)
{
    // Builds a new QString on every call; nothing is cached.
    return QString::fromLatin1(texts(action).rawValue);
}

std::optional<AIDocumentAction> fromRawValue(const QString &text)
{
    // A linear scan over the eight cases with an exact, case-sensitive comparison: "spellCheck"
    // gives spellCheck, while "spellcheck" or an empty string gives none.
    for (AIDocumentAction action : allCases()) {
        if (rawValue(action) == text)
            return action;
    }
    return std::nullopt;
}

QString title(AIDocumentAction action)
{
    // AppLanguage::pick decides at each call, so the same action can give a different title after
    // the interface language changes.
    return AppLanguage::pick(texts(action).polishTitle, texts(action).englishTitle);
}

AIActionResultType resultType(AIDocumentAction action)
{
    return texts(action).resultType;
}

QString prompt(AIDocumentAction action)
{
    return texts(action).prompt;
}

QString spellCheckCorrectionsPrompt()
{
    // Unlike the table's instructions, this one asks for the corrected document itself rather than
    // a list. That fits a run whose result replaces the note.
    return QStringLiteral("Fix all the spelling and grammar errors in the following document. "
                          "Apply all corrections directly. Keep the same language, style, and "
                          "Markdown formatting. Return ONLY the corrected document, nothing "
                          "else.");
}

} // namespace AIDocumentActionValues

#include "Assistant/AIQuickAction.h"

#include "Base/AppLanguage.h"

namespace {

struct QuickActionTexts
{
    const char *rawValue;
    QString polishTitle;
    QString englishTitle;
    QString prompt;
};

const QuickActionTexts &texts(AIQuickAction action)
{
    static const QuickActionTexts table[] = {
        {"improveStyle", QStringLiteral("Popraw styl"), QStringLiteral("Improve Style"),
         QStringLiteral("Improve the writing style of the following text. Make it more clear, "
                        "engaging, and well-structured. Keep the same language as the original. "
                        "Return ONLY the improved text, nothing else.")},
        {"fixGrammar", QStringLiteral("Popraw gramatykę"), QStringLiteral("Fix Grammar"),
         QStringLiteral("Fix all grammar, spelling, and punctuation errors in the following "
                        "text. Keep the same language and style. Return ONLY the corrected text, "
                        "nothing else.")},
        {"shorten", QStringLiteral("Skróć"), QStringLiteral("Shorten"),
         QStringLiteral("Shorten the following text while keeping the key information and "
                        "meaning. Keep the same language. Return ONLY the shortened text, "
                        "nothing else.")},
        {"expand", QStringLiteral("Rozwiń"), QStringLiteral("Expand"),
         QStringLiteral("Expand the following text with more detail, examples, or "
                        "explanations. Keep the same language and style. Return ONLY the "
                        "expanded text, nothing else.")},
        {"translateToEnglish", QStringLiteral("Przetłumacz na angielski"),
         QStringLiteral("Translate to English"),
         QStringLiteral("Translate the following text to English. Return ONLY the translated "
                        "text, nothing else.")},
        {"translateToPolish", QStringLiteral("Przetłumacz na polski"),
         QStringLiteral("Translate to Polish"),
         QStringLiteral("Translate the following text to Polish. Return ONLY the translated "
                        "text, nothing else.")},
        {"simplify", QStringLiteral("Uprość"), QStringLiteral("Simplify"),
         QStringLiteral("Simplify the following text. Use shorter sentences and simpler "
                        "vocabulary. Keep the same language. Return ONLY the simplified text, "
                        "nothing else.")},
        {"makeProfessional", QStringLiteral("Sformalizuj"), QStringLiteral("Make Professional"),
         QStringLiteral("Rewrite the following text in a professional, formal tone. Keep the "
                        "same language. Return ONLY the rewritten text, nothing else.")},
    };
    return table[static_cast<int>(action)];
}

} // namespace

namespace AIQuickActionValues {

QList<AIQuickAction> allCases()
{
    return {AIQuickAction::improveStyle,
            AIQuickAction::fixGrammar,
            AIQuickAction::shorten,
            AIQuickAction::expand,
            AIQuickAction::translateToEnglish,
            AIQuickAction::translateToPolish,
            AIQuickAction::simplify,
            AIQuickAction::makeProfessional};
}

QString rawValue(AIQuickAction action)
{
    return QString::fromLatin1(texts(action).rawValue);
}

std::optional<AIQuickAction> fromRawValue(const QString &text)
{
    for (AIQuickAction action : allCases()) {
        if (rawValue(action) == text)
            return action;
    }
    return std::nullopt;
}

QString title(AIQuickAction action)
{
    return AppLanguage::pick(texts(action).polishTitle, texts(action).englishTitle);
}

QString prompt(AIQuickAction action)
{
    return texts(action).prompt;
}

} // namespace AIQuickActionValues

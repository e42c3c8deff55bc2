/*
 * Checks the assistant's value types directly, with no network: model labels, the provider
 * catalogue, exact matching of raw names, error texts, action titles and prompts, and the order
 * and result kinds of the actions. Most cases are data-driven, with one row per input and its
 * exact expected output. initTestCase isolates the standard paths before any case runs. The title
 * case switches the interface language through a TemporarySettings and captures prompts in one
 * language to compare them in the other.
 */
#include "Assistant/AIDocumentAction.h"
#include "Assistant/AIError.h"
#include "Assistant/AIMessage.h"
#include "Assistant/AIProviderType.h"
#include "Assistant/AIQuickAction.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

class AssistantTypesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any case.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Known identifiers lose their date suffix and gain a label. A string that is already a label,
    // an identifier in other capitals, an unknown name and the empty string all come back
    // unchanged, so "Gpt-4o" stays as it is while "gpt-4o" becomes "GPT-4o".
    void modelLabels_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("label");
        QTest::newRow("claude default") << "claude-sonnet-4-5-20250929"
                                        << "Sonnet 4.5";
        QTest::newRow("claude haiku 4.5") << "claude-haiku-4-5-20251001"
                                          << "Haiku 4.5";
        QTest::newRow("claude sonnet 4") << "claude-sonnet-4-20250514"
                                         << "Sonnet 4";
        QTest::newRow("claude haiku 4") << "claude-haiku-4-20250514"
                                        << "Haiku 4";
        QTest::newRow("gpt-4o") << "gpt-4o"
                                << "GPT-4o";
        QTest::newRow("gpt-4o-mini") << "gpt-4o-mini"
                                     << "GPT-4o mini";
        QTest::newRow("o3-mini") << "o3-mini"
                                 << "o3-mini";
        QTest::newRow("gpt-4-turbo") << "gpt-4-turbo"
                                     << "GPT-4 Turbo";
        QTest::newRow("flash") << "gemini-2.0-flash"
                               << "2.0 Flash";
        QTest::newRow("flash lite") << "gemini-2.0-flash-lite"
                                    << "2.0 Flash Lite";
        QTest::newRow("pro") << "gemini-1.5-pro"
                             << "1.5 Pro";
        QTest::newRow("1.5 flash") << "gemini-1.5-flash"
                                   << "1.5 Flash";
        QTest::newRow("a label is not an identifier") << "GPT-4o"
                                                      << "GPT-4o";
        QTest::newRow("capitalised identifier") << "Gpt-4o"
                                                << "Gpt-4o";
        QTest::newRow("unknown") << "my-model"
                                 << "my-model";
        QTest::newRow("empty") << ""
                               << "";
    }
    void modelLabels()
    {
        QFETCH(QString, model);
        QFETCH(QString, label);
        QCOMPARE(modelDisplayName(model), label);
    }

    // Pins the providers and their order. Each provider has four models, its default is the first
    // of them, and rawValue and fromRawValue round-trip.
    void catalogue()
    {
        using namespace AIProviderTypeValues;
        QCOMPARE(allCases(),
                 (QList<AIProviderType>{AIProviderType::claude, AIProviderType::openai,
                                        AIProviderType::gemini}));
        for (AIProviderType type : allCases()) {
            QCOMPARE(availableModels(type).size(), 4);
            QCOMPARE(defaultModel(type), availableModels(type).constFirst());
            QCOMPARE(fromRawValue(rawValue(type)), type);
        }
        QCOMPARE(defaultModel(AIProviderType::claude),
                 QStringLiteral("claude-sonnet-4-5-20250929"));
        QCOMPARE(defaultModel(AIProviderType::openai), QStringLiteral("gpt-4o"));
        QCOMPARE(defaultModel(AIProviderType::gemini), QStringLiteral("gemini-2.0-flash"));
    }

    // Matching is exact: a different case, a trailing space or an empty string is rejected, and
    // each text is accepted by at most the parser it names.
    void rawValuesAreExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isProvider");
        QTest::addColumn<bool>("isRole");
        QTest::newRow("claude") << "claude" << true << false;
        QTest::newRow("Claude") << "Claude" << false << false;
        QTest::newRow("OpenAI") << "OpenAI" << false << false;
        QTest::newRow("gemini ") << "gemini " << false << false;
        QTest::newRow("user") << "user" << false << true;
        QTest::newRow("assistant") << "assistant" << false << true;
        QTest::newRow("System") << "System" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void rawValuesAreExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, isProvider);
        QFETCH(bool, isRole);
        QCOMPARE(AIProviderTypeValues::fromRawValue(text).has_value(), isProvider);
        QCOMPARE(AIMessage::roleFromRawValue(text).has_value(), isRole);
        // Quick-action raw values are the camel-case names checked further down, so no text in
        // this table matches one.
        QCOMPARE(AIQuickActionValues::fromRawValue(text).has_value(), false);
    }

    // std::nullopt and an empty QString give different texts: with no message the status stands
    // alone, while an empty message keeps the ": ".
    void errorTexts_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::newRow("http without message")
            << AIError::httpError(500, std::nullopt).errorDescription() << "HTTP 500";
        QTest::newRow("http with empty message")
            << AIError::httpError(500, QString()).errorDescription() << "HTTP 500: ";
        QTest::newRow("http with message")
            << AIError::httpError(429, QStringLiteral("Rate limited")).errorDescription()
            << "HTTP 429: Rate limited";
        QTest::newRow("streaming")
            << AIError::streamingError(QStringLiteral("Overloaded")).errorDescription()
            << "Overloaded";
        QTest::newRow("no key") << AIError::noAPIKey().errorDescription()
                                << "Configure API key in Settings → AI Assistant";
        QTest::newRow("invalid") << AIError::invalidResponse().errorDescription()
                                 << "Invalid response from AI provider";
        QTest::newRow("cancelled") << AIError::cancelled().errorDescription() << "Cancelled";
    }
    void errorTexts()
    {
        QFETCH(QString, description);
        QFETCH(QString, text);
        QCOMPARE(description, text);
    }

    // Titles are read again after the language changes and must follow it. The prompts captured in
    // Polish must equal those read in English.
    void titlesFollowTheLanguageAndPromptsDoNot()
    {
        TemporarySettings temporary;
        Settings &settings = temporary.settings();
        settings.setAppLanguage(QStringLiteral("pl"));
        QCOMPARE(AIQuickActionValues::title(AIQuickAction::fixGrammar),
                 QStringLiteral("Popraw gramatykę"));
        QCOMPARE(AIDocumentActionValues::title(AIDocumentAction::generateTOC),
                 QStringLiteral("Spis treści"));
        const QString quickPrompt = AIQuickActionValues::prompt(AIQuickAction::fixGrammar);
        const QString documentPrompt = AIDocumentActionValues::prompt(AIDocumentAction::summarize);
        settings.setAppLanguage(QStringLiteral("en"));
        QCOMPARE(AIQuickActionValues::title(AIQuickAction::fixGrammar),
                 QStringLiteral("Fix Grammar"));
        QCOMPARE(AIDocumentActionValues::title(AIDocumentAction::generateTOC),
                 QStringLiteral("Table of Contents"));
        QCOMPARE(AIQuickActionValues::prompt(AIQuickAction::fixGrammar), quickPrompt);
        QCOMPARE(AIDocumentActionValues::prompt(AIDocumentAction::summarize), documentPrompt);
    }

    // Pins the order of both action lists. Only generateTOC inserts at the top, spellCheck gives a
    // review, summarize is copy only, and every other document action replaces the document.
    void actionsInOrderWithTheirResultKinds()
    {
        using namespace AIDocumentActionValues;
        QStringList raw;
        for (AIQuickAction action : AIQuickActionValues::allCases())
            raw << AIQuickActionValues::rawValue(action);
        QCOMPARE(
            raw,
            QStringList({"improveStyle", "fixGrammar", "shorten", "expand", "translateToEnglish",
                         "translateToPolish", "simplify", "makeProfessional"}));
        raw.clear();
        QList<AIActionResultType> kinds;
        for (AIDocumentAction action : allCases()) {
            raw << rawValue(action);
            kinds << resultType(action);
        }
        QCOMPARE(raw,
                 QStringList({"generateTOC", "spellCheck", "summarize", "shortenDocument",
                              "translateToEnglish", "translateToPolish", "simplify",
                              "makeProfessional"}));
        using K = AIActionResultType;
        QCOMPARE(kinds,
                 (QList<K>{K::insertAtTop, K::review, K::copyOnly, K::replaceDocument,
                           K::replaceDocument, K::replaceDocument, K::replaceDocument,
                           K::replaceDocument}));
    }

    // The corrections prompt is added last, so the loop at the end, which stops before the last
    // entry, is the one place a prompt other than the table of contents may hold line breaks.
    void promptsAreSingleLinesEndingInAFullStop()
    {
        QStringList prompts;
        for (AIQuickAction action : AIQuickActionValues::allCases())
            prompts << AIQuickActionValues::prompt(action);
        for (AIDocumentAction action : AIDocumentActionValues::allCases())
            prompts << AIDocumentActionValues::prompt(action);
        prompts << AIDocumentActionValues::spellCheckCorrectionsPrompt();
        for (const QString &prompt : std::as_const(prompts)) {
            QVERIFY2(prompt.endsWith(QLatin1Char('.')), qPrintable(prompt));
            // A double space is allowed only in a prompt that holds a nested "\n  - " list line,
            // as the table-of-contents format does.
            QVERIFY(!prompt.contains(QLatin1String("  ")) ||
                    prompt.contains(QLatin1String("\n  - ")));
        }
        const QString toc = AIDocumentActionValues::prompt(AIDocumentAction::generateTOC);
        // Exactly three line feeds: the two format lines and the line that follows them.
        QCOMPARE(toc.count(QLatin1Char('\n')), 3);
        QVERIFY(toc.contains(QStringLiteral(
            "Use this format:\n- [Heading Text](#heading-text)\n  - [Sub Heading](#sub-heading)\n"
            "Generate anchor links")));
        QVERIFY(toc.contains(QStringLiteral("ą→a, ć→c, ę→e, ł→l, ń→n, ó→o, ś→s, ź→z, ż→z.")));
        // i + 1 < size skips the last entry, the corrections prompt; every other prompt except the
        // table of contents must be a single line.
        for (qsizetype i = 0; i + 1 < prompts.size(); ++i) {
            if (prompts.at(i) != toc)
                QVERIFY(!prompts.at(i).contains(QLatin1Char('\n')));
        }
    }
};

QTEST_GUILESS_MAIN(AssistantTypesTest)
#include "tst_types.moc"

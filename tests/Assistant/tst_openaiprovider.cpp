// The OpenAI provider: its request on the wire and its events, played
// against a local HTTP server (its error bodies: tst_providererrorbodies).

#include "Assistant/Providers/OpenAIProvider.h"
#include "Assistant/Support/StreamRecorder.h"
#include "Support/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Lets QList<AIMessage> serve as a test data column.
Q_DECLARE_METATYPE(AIMessage)

namespace {

const QString key = QStringLiteral("sk-proj-test-0123");

AIMessage message(AIMessage::Role role, const QString &text)
{
    return AIMessage::make(role, text);
}

// Builds one entry of the expected messages array, with role and content as the provider must send
// them.
QJsonObject turn(const char *role, const QString &content)
{
    return QJsonObject{{QStringLiteral("role"), QLatin1String(role)},
                       {QStringLiteral("content"), content}};
}

} // namespace

class OpenAIProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void requestOnTheWire_data()
    {
        using R = AIMessage::Role;
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<AIMessage>>("messages");
        QTest::addColumn<QString>("systemPrompt");
        QTest::addColumn<QString>("limitKey");
        QTest::addColumn<QJsonArray>("sent");
        // The system prompt always leads the array, even when empty. System messages inside the
        // conversation are left out, an empty assistant turn is still sent, and the name of the
        // limit field depends on the model.
        QTest::newRow("system prompt first, even empty")
            << "gpt-4o" << QList<AIMessage>{message(R::user, "Hej")} << ""
            << "max_tokens" << QJsonArray{turn("system", ""), turn("user", "Hej")};
        QTest::newRow("system messages of the conversation not sent")
            << "gpt-4o-mini"
            << QList<AIMessage>{message(R::user, "A"), message(R::system, "x"),
                                message(R::assistant, ""), message(R::user, "B")}
            << "Instrukcje"
            << "max_tokens"
            << QJsonArray{turn("system", "Instrukcje"), turn("user", "A"), turn("assistant", ""),
                          turn("user", "B")};
        QTest::newRow("empty conversation sends the system entry")
            << "gpt-4-turbo" << QList<AIMessage>{} << "s"
            << "max_tokens" << QJsonArray{turn("system", "s")};
        QTest::newRow("o3-mini takes max_completion_tokens")
            << "o3-mini" << QList<AIMessage>{message(R::user, "Hej")} << "s"
            << "max_completion_tokens" << QJsonArray{turn("system", "s"), turn("user", "Hej")};
    }
    void requestOnTheWire()
    {
        QFETCH(QString, model);
        QFETCH(QList<AIMessage>, messages);
        QFETCH(QString, systemPrompt);
        QFETCH(QString, limitKey);
        QFETCH(QJsonArray, sent);
        FakeHttpServer server;
        // The endpoint points the provider at the local server, so the request can be inspected
        // exactly as it was sent.
        const OpenAIProvider provider(key, model, AIEndpoint{server.baseURL()});
        QCOMPARE(provider.providerType(), AIProviderType::openai);
        // 4096 is the output limit, and it must appear under limitKey in the body.
        StreamRecorder recorder(provider.streamMessage(messages, systemPrompt, 4096));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        QCOMPARE(exchange->method(), QByteArray("POST"));
        QCOMPARE(exchange->target(), QByteArray("/v1/chat/completions"));
        // The key goes only into a bearer Authorization header, never into x-api-key. It appears
        // in the raw request exactly once, so it is not repeated in the body or the target.
        QCOMPARE(exchange->header("Authorization"), "Bearer " + key.toUtf8());
        QCOMPARE(exchange->header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!exchange->hasHeader("x-api-key"));
        QCOMPARE(exchange->rawRequest().count(key.toUtf8()), 1);

        const QJsonDocument body = QJsonDocument::fromJson(exchange->body());
        // The body must already be compact JSON: serializing the parsed document compactly again
        // has to give the same bytes.
        QCOMPARE(exchange->body(), body.toJson(QJsonDocument::Compact));
        const QJsonObject expected{
            {QStringLiteral("model"), model},
            {limitKey, 4096},
            {QStringLiteral("messages"), sent},
            {QStringLiteral("stream"), true},
        };
        QCOMPARE(body.object(), expected);
        // A 200 response with an empty event stream ends the stream, so the recorder's wait
        // returns true.
        exchange->respond(200, QByteArray(), "text/event-stream");
        QVERIFY(recorder.waitForEnd());
    }

    void outputLimitName_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("completionTokens");
        QTest::newRow("gpt-4o") << "gpt-4o" << false;
        QTest::newRow("gpt-4-turbo") << "gpt-4-turbo" << false;
        // Names in the o1, o3, o4 and gpt-5 families need max_completion_tokens. A name that only
        // starts with o, such as omni, keeps max_tokens.
        QTest::newRow("o1") << "o1" << true;
        QTest::newRow("o3-mini") << "o3-mini" << true;
        QTest::newRow("o4-mini") << "o4-mini" << true;
        QTest::newRow("gpt-5") << "gpt-5-mini" << true;
        QTest::newRow("other o-word") << "omni" << false;
    }
    void outputLimitName()
    {
        QFETCH(QString, model);
        QFETCH(bool, completionTokens);
        QCOMPARE(OpenAIProvider::requiresMaxCompletionTokens(model), completionTokens);
    }

    void chunks_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QVariant>("text");
        // An invalid QVariant means parseChunk must return no chunk. A valid one holds the text
        // expected from the first choice's delta.
        QTest::newRow("content")
            << R"({"id":"c","choices":[{"index":0,"delta":{"content":"Hej"}}]})"
            << QVariant(QStringLiteral("Hej"));
        // An empty string still counts as a chunk. A null content, a numeric content or no content
        // at all gives none.
        QTest::newRow("empty content is a chunk")
            << R"({"choices":[{"delta":{"content":""}}]})" << QVariant(QString(""));
        QTest::newRow("only the first choice")
            << R"({"choices":[{"delta":{"content":"A"}},{"delta":{"content":"B"}}]})"
            << QVariant(QStringLiteral("A"));
        QTest::newRow("role only")
            << R"({"choices":[{"delta":{"role":"assistant"}}]})" << QVariant();
        QTest::newRow("null content")
            << R"({"choices":[{"delta":{"content":null}}]})" << QVariant();
        QTest::newRow("content not a string")
            << R"({"choices":[{"delta":{"content":1}}]})" << QVariant();
        QTest::newRow("no choices") << R"({"choices":[]})" << QVariant();
        QTest::newRow("usage event") << R"({"usage":{"total_tokens":3}})" << QVariant();
        QTest::newRow("not json") << "Hej" << QVariant();
    }
    void chunks()
    {
        QFETCH(QString, payload);
        QFETCH(QVariant, text);
        const std::optional<QString> chunk = OpenAIProvider::parseChunk(payload);
        // The chunk must exist exactly when a text is expected, and then it must match that text.
        QCOMPARE(chunk.has_value(), text.isValid());
        if (chunk)
            QCOMPARE(*chunk, text.toString());
    }
};

QTEST_GUILESS_MAIN(OpenAIProviderTest)
#include "tst_openaiprovider.moc"

// The Claude provider: its request on the wire and its events, played
// against a local HTTP server (its error bodies: tst_providererrorbodies).

#include "Assistant/Providers/ClaudeProvider.h"
#include "Assistant/Support/StreamRecorder.h"
#include "Support/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

Q_DECLARE_METATYPE(AIMessage)

namespace {

const QString key = QStringLiteral("sk-ant-test-0123");

AIMessage message(AIMessage::Role role, const QString &text)
{
    return AIMessage::make(role, text);
}

QJsonObject turn(const char *role, const QString &content)
{
    return QJsonObject{{QStringLiteral("role"), QLatin1String(role)},
                       {QStringLiteral("content"), content}};
}

} // namespace

class ClaudeProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void requestOnTheWire_data()
    {
        using R = AIMessage::Role;
        QTest::addColumn<QList<AIMessage>>("messages");
        QTest::addColumn<QString>("systemPrompt");
        QTest::addColumn<QJsonArray>("sent");
        QTest::newRow("system message dropped, roles kept")
            << QList<AIMessage>{message(R::system, "ignored"), message(R::user, "Pytanie"),
                                message(R::assistant, "Odpowiedź")}
            << "Instrukcje" << QJsonArray{turn("user", "Pytanie"), turn("assistant", "Odpowiedź")};
        QTest::newRow("empty conversation still sent, empty system kept")
            << QList<AIMessage>{} << "" << QJsonArray{};
        QTest::newRow("neighbours of one role not merged, leading reply kept")
            << QList<AIMessage>{message(R::assistant, "A"), message(R::user, "B"),
                                message(R::user, "C")}
            << "s" << QJsonArray{turn("assistant", "A"), turn("user", "B"), turn("user", "C")};
        QTest::newRow("empty and blank replies left out")
            << QList<AIMessage>{message(R::user, "Pierwsze"), message(R::assistant, ""),
                                message(R::user, "Drugie"), message(R::assistant, " \n"),
                                message(R::user, "  Trzecie  ")}
            << "s"
            << QJsonArray{turn("user", "Pierwsze"), turn("user", "Drugie"),
                          turn("user", "  Trzecie  ")};
    }
    void requestOnTheWire()
    {
        QFETCH(QList<AIMessage>, messages);
        QFETCH(QString, systemPrompt);
        QFETCH(QJsonArray, sent);
        FakeHttpServer server;
        const ClaudeProvider provider(key, QStringLiteral("claude-haiku-4-5-20251001"),
                                      AIEndpoint{server.baseURL()});
        QCOMPARE(provider.providerType(), AIProviderType::claude);
        StreamRecorder recorder(provider.streamMessage(messages, systemPrompt, 8192));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        QCOMPARE(exchange->method(), QByteArray("POST"));
        QCOMPARE(exchange->target(), QByteArray("/v1/messages"));
        QCOMPARE(exchange->header("x-api-key"), key.toUtf8());
        QCOMPARE(exchange->header("anthropic-version"), QByteArray("2023-06-01"));
        QCOMPARE(exchange->header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!exchange->hasHeader("Authorization"));
        QCOMPARE(exchange->rawRequest().count(key.toUtf8()), 1);

        const QJsonDocument body = QJsonDocument::fromJson(exchange->body());
        QCOMPARE(exchange->body(), body.toJson(QJsonDocument::Compact));
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-haiku-4-5-20251001")},
            {QStringLiteral("max_tokens"), 8192},
            {QStringLiteral("system"), systemPrompt},
            {QStringLiteral("messages"), sent},
            {QStringLiteral("stream"), true},
        };
        QCOMPARE(body.object(), expected);
        exchange->respond(200, QByteArray(), "text/event-stream");
        QVERIFY(recorder.waitForEnd());
    }

    void chunks_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("text delta")
            << R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hej"}})"
            << QVariant(QStringLiteral("Hej"));
        QTest::newRow("empty text is a chunk")
            << R"({"type":"content_block_delta","delta":{"text":""}})" << QVariant(QString(""));
        QTest::newRow("other event type")
            << R"({"type":"message_start","delta":{"text":"x"}})" << QVariant();
        QTest::newRow("no type") << R"({"delta":{"text":"x"}})" << QVariant();
        QTest::newRow("text not a string")
            << R"({"type":"content_block_delta","delta":{"text":5}})" << QVariant();
        QTest::newRow("delta not an object")
            << R"({"type":"content_block_delta","delta":"x"})" << QVariant();
        QTest::newRow("input json delta")
            << "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"[1\"}}"
            << QVariant();
        QTest::newRow("not json") << "Hej" << QVariant();
        QTest::newRow("array") << R"([{"type":"content_block_delta"}])" << QVariant();
    }
    void chunks()
    {
        QFETCH(QString, payload);
        QFETCH(QVariant, text);
        const std::optional<QString> chunk = ClaudeProvider::parseChunk(payload);
        QCOMPARE(chunk.has_value(), text.isValid());
        if (chunk)
            QCOMPARE(*chunk, text.toString());
    }
};

QTEST_GUILESS_MAIN(ClaudeProviderTest)
#include "tst_claudeprovider.moc"

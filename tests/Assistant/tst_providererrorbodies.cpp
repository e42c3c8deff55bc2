// The error bodies of the Claude and OpenAI services: both keep the body's
// lines up to the same limit and read its message at "error" → "message".
// One table, played against a local HTTP server through each provider.

#include "Assistant/AIProviderType.h"
#include "Assistant/Support/ProviderWire.h"
#include "Assistant/Support/StreamRecorder.h"
#include "Support/FakeHttpServer.h"

#include <QtTest>

// Registering AIProviderType as a metatype lets it be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(AIProviderType)

namespace {

// One row of the table: a label for the row, the HTTP status the fake server answers with, the raw
// body it sends, and the exact error text the stream must end with.
struct ErrorBody
{
    const char *name;
    int status;
    QByteArray body;
    QString error;
};

QList<ErrorBody> errorBodyRows()
{
    // The 600-byte message makes one line longer than the two 300-character lines of the row below
    // it, and that row still expects the whole message back, so the limit does not cut a line once
    // reading has begun.
    const QByteArray longMessage(600, 'm');
    // Two lines of 300 characters reach the limit; a third line would
    // break the JSON and is never read.
    const QByteArray firstLine = R"({"error":{"message":"m"}})" + QByteArray(275, ' ');
    // Only a JSON object whose "error" → "message" is a string adds ": message" to the status. An
    // empty string keeps the colon, giving "HTTP 400: ". HTML, broken or cut JSON, an array, a
    // number and an empty body all fall back to the bare "HTTP n". In the last row the first line
    // is 18 + 490 + 2 = 510 characters, so the line holding "message" is never read, the object
    // stays open and the text is "HTTP 400".
    return {
        {"service error object", 401,
         R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
         "HTTP 401: invalid x-api-key"},
        {"pretty-printed over several lines", 401,
         "{\n    \"error\": {\n        \"message\": \"Incorrect API key provided.\",\n"
         "        \"type\": \"invalid_request_error\"\n    }\n}\n",
         "HTTP 401: Incorrect API key provided."},
        {"empty message kept", 400, R"({"error":{"message":""}})", "HTTP 400: "},
        {"HTML gateway page", 502, "<html>\n<head><title>502 Bad Gateway</title></head>\n</html>\n",
         "HTTP 502"},
        {"HTML page on one line", 502, "<html><body>Bad gateway</body></html>", "HTTP 502"},
        {"broken JSON", 500, "{\"error\":{\"message\":\"x\"", "HTTP 500"},
        {"JSON cut after its first key", 500, R"({"error":)", "HTTP 500"},
        {"JSON array", 500, R"([{"error":{"message":"x"}}])", "HTTP 500"},
        {"message not a string", 500, R"({"error":{"message":7}})", "HTTP 500"},
        {"empty body", 503, QByteArray(), "HTTP 503"},
        {"one long line kept whole", 400, "{\"error\":{\"message\":\"" + longMessage + "\"}}",
         "HTTP 400: " + QString::fromLatin1(longMessage)},
        {"reading stops after the limit", 400,
         firstLine + "\n" + QByteArray(300, ' ') + "\n" + "garbage", "HTTP 400: m"},
        {"object cut at the limit", 400,
         "{\"error\":{\"note\":\"" + QByteArray(490, 'x') + "\",\n\"message\":\"m\"}}", "HTTP 400"},
    };
}

} // namespace

class ProviderErrorBodiesTest : public QObject
{
    Q_OBJECT

private slots:
    // Every row of the table is added twice, once per service, under names such as "Claude: broken
    // JSON", so each case runs against both providers.
    void errorBodies_data()
    {
        QTest::addColumn<AIProviderType>("service");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        for (const AIProviderType service : {AIProviderType::claude, AIProviderType::openai}) {
            const char *serviceName = service == AIProviderType::claude ? "Claude" : "OpenAI";
            for (const ErrorBody &row : errorBodyRows())
                QTest::addRow("%s: %s", serviceName, row.name)
                    << service << row.status << row.body << row.error;
        }
    }
    // The provider for the row's service sends its single request to the fake server. The server
    // answers it with the row's status and body, and the stream must end with an httpError that
    // carries that status and exact text and has delivered no chunk.
    void errorBodies()
    {
        QFETCH(AIProviderType, service);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeHttpServer server;
        const std::unique_ptr<AIProviderService> provider =
            ProviderWire::make(service, QStringLiteral("sk-test-0123"), QStringLiteral("m"),
                               AIEndpoint{server.baseURL()});
        StreamRecorder recorder(provider->streamMessage(
            {AIMessage::make(AIMessage::Role::user, QStringLiteral("q"))}, QString(), 10));
        // A null exchange means no request reached the server, and the QVERIFY stops the case
        // before it is used.
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        exchange->respond(status, body);
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorKind(), AIError::Kind::httpError);
        // error() is dereferenced only after the line above has shown that the stream ended with
        // an error.
        QCOMPARE(recorder.stream().error()->statusCode(), status);
        QCOMPARE(recorder.errorText(), error);
        QVERIFY(recorder.chunks.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProviderErrorBodiesTest)
#include "tst_providererrorbodies.moc"

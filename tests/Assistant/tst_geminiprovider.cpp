// The Gemini provider: its turns, its request on the wire, its events and
// its error bodies, played against a local HTTP server.

#include "Assistant/Providers/GeminiProvider.h"
#include "Assistant/Support/StreamRecorder.h"
#include "Support/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>

Q_DECLARE_METATYPE(AIMessage)

namespace {

const QString key = QStringLiteral("AIza-test-0123");

AIMessage message(AIMessage::Role role, const QString &text)
{
    return AIMessage::make(role, text);
}

QJsonObject turn(const char *role, const QStringList &texts)
{
    QJsonArray parts;
    for (const QString &text : texts)
        parts.append(QJsonObject{{QStringLiteral("text"), text}});
    return QJsonObject{{QStringLiteral("role"), QLatin1String(role)},
                       {QStringLiteral("parts"), parts}};
}

} // namespace

class GeminiProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void turns_data()
    {
        using R = AIMessage::Role;
        QTest::addColumn<QList<AIMessage>>("messages");
        QTest::addColumn<QJsonArray>("contents");
        QTest::newRow("neighbours of one role merged, replies become model turns")
            << QList<AIMessage>{message(R::user, "A"), message(R::user, "B"),
                                message(R::assistant, "C")}
            << QJsonArray{turn("user", {"A", "B"}), turn("model", {"C"})};
        QTest::newRow("empty reply dropped before merging")
            << QList<AIMessage>{message(R::user, "A"), message(R::assistant, ""),
                                message(R::user, "B")}
            << QJsonArray{turn("user", {"A", "B"})};
        QTest::newRow("system message dropped before merging")
            << QList<AIMessage>{message(R::user, "A"), message(R::system, "S"),
                                message(R::user, "B")}
            << QJsonArray{turn("user", {"A", "B"})};
        QTest::newRow("blank text is not empty")
            << QList<AIMessage>{message(R::user, "A"), message(R::assistant, " ")}
            << QJsonArray{turn("user", {"A"}), turn("model", {" "})};
        QTest::newRow("a leading model turn gets a blank user turn first")
            << QList<AIMessage>{message(R::assistant, "Witaj"), message(R::user, "Hej")}
            << QJsonArray{turn("user", {" "}), turn("model", {"Witaj"}), turn("user", {"Hej"})};
    }
    void turns()
    {
        QFETCH(QList<AIMessage>, messages);
        QFETCH(QJsonArray, contents);
        FakeHttpServer server;
        const GeminiProvider provider(key, QStringLiteral("gemini-2.0-flash"),
                                      AIEndpoint{server.baseURL()});
        QCOMPARE(provider.providerType(), AIProviderType::gemini);
        StreamRecorder recorder(provider.streamMessage(messages, QStringLiteral("Zasady"), 8192));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        QCOMPARE(exchange->method(), QByteArray("POST"));
        QCOMPARE(exchange->target(),
                 QByteArray("/v1beta/models/gemini-2.0-flash:streamGenerateContent?alt=sse"));
        QCOMPARE(exchange->header("x-goog-api-key"), key.toUtf8());
        QCOMPARE(exchange->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(exchange->rawRequest().count(key.toUtf8()), 1);

        const QJsonDocument body = QJsonDocument::fromJson(exchange->body());
        QCOMPARE(exchange->body(), body.toJson(QJsonDocument::Compact));
        const QJsonObject expected{
            {QStringLiteral("contents"), contents},
            {QStringLiteral("systemInstruction"),
             QJsonObject{{QStringLiteral("parts"),
                          QJsonArray{QJsonObject{{QStringLiteral("text"), "Zasady"}}}}}},
            {QStringLiteral("generationConfig"),
             QJsonObject{{QStringLiteral("maxOutputTokens"), 8192}}},
        };
        QCOMPARE(body.object(), expected);
        exchange->respond(200, QByteArray(), "text/event-stream");
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorText(), QString());
    }

    void nothingToSendSendsNothing_data()
    {
        using R = AIMessage::Role;
        QTest::addColumn<QList<AIMessage>>("messages");
        QTest::newRow("no messages") << QList<AIMessage>{};
        QTest::newRow("only system and empty messages") << QList<AIMessage>{
            message(R::system, "S"), message(R::user, ""), message(R::assistant, "")};
    }
    void nothingToSendSendsNothing()
    {
        QFETCH(QList<AIMessage>, messages);
        FakeHttpServer server;
        const GeminiProvider provider(key, QStringLiteral("gemini-2.0-flash"),
                                      AIEndpoint{server.baseURL()});
        StreamRecorder recorder(provider.streamMessage(messages, QString(), 10));
        QCOMPARE(recorder.endCount, 0);
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorKind(), AIError::Kind::invalidResponse);
        // A stream makes its own network manager when it sends its request:
        // without one, nothing was sent, nor will be.
        QVERIFY(!recorder.stream().findChild<QNetworkAccessManager *>());
        QCOMPARE(server.requestCount(), 0);
    }

    void modelIsPercentEncodedIntoThePath()
    {
        FakeHttpServer server;
        const GeminiProvider provider(key, QStringLiteral("../x y?alt=1&key=#z/ł"),
                                      AIEndpoint{server.baseURL()});
        StreamRecorder recorder(provider.streamMessage(
            {message(AIMessage::Role::user, QStringLiteral("q"))}, QString(), 10));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        QCOMPARE(exchange->target(),
                 QByteArray("/v1beta/models/..%2Fx%20y%3Falt%3D1%26key%3D%23z%2F%C5%82"
                            ":streamGenerateContent?alt=sse"));
        exchange->respond(404, QByteArray());
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorText(), QStringLiteral("HTTP 404"));
    }

    void chunks_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("text")
            << R"({"candidates":[{"content":{"parts":[{"text":"Hej"}],"role":"model"}}]})"
            << QVariant(QStringLiteral("Hej"));
        QTest::newRow("only the first part")
            << R"({"candidates":[{"content":{"parts":[{"text":"A"},{"text":"B"}]}}]})"
            << QVariant(QStringLiteral("A"));
        QTest::newRow("empty text is a chunk")
            << R"({"candidates":[{"content":{"parts":[{"text":""}]}}]})" << QVariant(QString(""));
        QTest::newRow("finish without content")
            << R"({"candidates":[{"finishReason":"STOP"}]})" << QVariant();
        QTest::newRow("no parts") << R"({"candidates":[{"content":{"parts":[]}}]})" << QVariant();
        QTest::newRow("no candidates") << R"({"usageMetadata":{}})" << QVariant();
        QTest::newRow("text not a string")
            << R"({"candidates":[{"content":{"parts":[{"text":1}]}}]})" << QVariant();
        QTest::newRow("not json") << "Hej" << QVariant();
    }
    void chunks()
    {
        QFETCH(QString, payload);
        QFETCH(QVariant, text);
        const std::optional<QString> chunk = GeminiProvider::parseChunk(payload);
        QCOMPARE(chunk.has_value(), text.isValid());
        if (chunk)
            QCOMPARE(*chunk, text.toString());
    }

    void errorMessages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QVariant>("message");
        QTest::newRow("object")
            << R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}})"
            << QVariant(QStringLiteral("API key not valid."));
        QTest::newRow("array")
            << R"([{"error":{"code":429,"message":"Quota exceeded","status":"RESOURCE_EXHAUSTED"}}])"
            << QVariant(QStringLiteral("Quota exceeded"));
        QTest::newRow("first line only")
            << R"({"error":{"message":"one\ntwo\nthree"}})" << QVariant(QStringLiteral("one"));
        QTest::newRow("cut to 200 characters")
            << QStringLiteral(R"({"error":{"message":"%1"}})").arg(QString(300, QLatin1Char('m')))
            << QVariant(QString(200, QLatin1Char('m')));
        QTest::newRow("cut by grapheme clusters")
            << QStringLiteral(R"({"error":{"message":"%1"}})")
                   .arg(QStringLiteral("aa") + QStringLiteral("👍").repeated(210))
            << QVariant(QStringLiteral("aa") + QStringLiteral("👍").repeated(198));
        QTest::newRow("found by pattern with one space")
            << R"(<html>{"message": "Backend error"</html>)"
            << QVariant(QStringLiteral("Backend error"));
        QTest::newRow("pattern without the space finds nothing")
            << R"(<html>{"message":"Backend error"</html>)" << QVariant();
        QTest::newRow("JSON of another shape, pattern applies")
            << R"({"detail": {"message": "Nested"}})" << QVariant(QStringLiteral("Nested"));
        QTest::newRow("HTML gateway page")
            << "<html><body>502 Bad Gateway</body></html>" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
    }
    void errorMessages()
    {
        QFETCH(QString, body);
        QFETCH(QVariant, message);
        const std::optional<QString> found = GeminiProvider::parseErrorMessage(body);
        QCOMPARE(found.has_value(), message.isValid());
        if (found)
            QCOMPARE(*found, message.toString());
    }

    void errorBodyKeepsFiftyOneLines()
    {
        // Lines 1 to 51 hold a complete JSON object; the lines after it would
        // break it if they were read.
        // Without a space after the colon the pattern fallback finds nothing.
        QByteArray body = "{\"error\":{\"message\":\"Service unavailable\"\n";
        for (int line = 2; line < 51; ++line)
            body += " \n";
        body += "}}\n";
        for (int line = 52; line <= 60; ++line)
            body += "tail " + QByteArray::number(line) + "\n";
        FakeHttpServer server;
        const GeminiProvider provider(key, QStringLiteral("gemini-2.0-flash"),
                                      AIEndpoint{server.baseURL()});
        StreamRecorder recorder(provider.streamMessage(
            {message(AIMessage::Role::user, QStringLiteral("q"))}, QString(), 10));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        exchange->respond(503, body);
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorText(), QStringLiteral("HTTP 503: Service unavailable"));
    }
};

QTEST_GUILESS_MAIN(GeminiProviderTest)
#include "tst_geminiprovider.moc"

// The streaming pipeline every provider runs, played against a local HTTP
// server: each case runs once per service, with that service's own events.

#include "Assistant/Support/ProviderWire.h"
#include "Assistant/Support/StreamRecorder.h"
#include "Base/AppLanguage.h"
#include "Support/FakeHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QtTest>

// AIProviderType and Answer below are registered as metatypes so that they can be QTest data
// columns.
Q_DECLARE_METATYPE(AIProviderType)

namespace {

// How the fake service answers in the cases that test the stream's limits.
enum class Answer {
    // Well-formed text events with no end, meant to run into the body limit.
    endlessEvents,
    // Comment lines only: no event, yet they still count toward the body limit.
    endlessComments,
    // A "data: " line that never gets a line feed, meant to run into the line limit.
    endlessLine,
    // A complete HTML page with status 200, sent in one response.
    htmlPage,
    // An HTML content type whose body keeps coming in pieces.
    htmlInPieces,
    // One event sent slowly through drip, meant to run into the deadline.
    drip,
    // An event stream whose content type has mixed case and a charset parameter; it must still be
    // accepted.
    eventStreamWithCharset,
};

} // namespace

Q_DECLARE_METATYPE(Answer)

namespace {

// The key every stream in this file is started with; the masking cases check that it never comes
// back in a chunk or an error text.
const QString testKey = QStringLiteral("sk-test-secret-123");

QList<AIMessage> oneQuestion()
{
    return {AIMessage::make(AIMessage::Role::user, QStringLiteral("Cześć"))};
}

} // namespace

class StreamPipelineTest : public QObject
{
    Q_OBJECT

private:
    // One row per provider, named by its raw value, so each case marked with this helper runs once
    // for every service in allCases().
    void addProviderRows()
    {
        QTest::addColumn<AIProviderType>("type");
        for (AIProviderType type : AIProviderTypeValues::allCases())
            QTest::newRow(qPrintable(AIProviderTypeValues::rawValue(type))) << type;
    }

    // Builds the provider for the type against base and starts one stream with a system prompt.
    // The timeout and limits are placed in the AIEndpoint, and callers change them only for the
    // timeout and limits cases.
    static std::unique_ptr<AIStream> start(AIProviderType type, const QUrl &base,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(60),
                                    AIStreamLimits limits = {})
    {
        const auto provider = ProviderWire::make(type, testKey, QStringLiteral("model-x"),
                                                 AIEndpoint{base, timeout, limits});
        return provider->streamMessage(oneQuestion(), QStringLiteral("Bądź zwięzły."), 100);
    }

    // A stream of one service against a fake service of its own that has
    // taken the stream's one request.
    struct ServedStream
    {
        // Members are initialised in declaration order, so server is listening before recorder
        // starts the stream on its URL, and exchange is taken only after the stream has sent its
        // request. Reordering the fields below would break this.
        explicit ServedStream(AIProviderType type)
            : recorder(start(type, server.baseURL()))
            , exchange(server.nextExchange())
        {
        }
        // Whether the request came; if it did, the service answers with
        // the status line and headers of `status`.
        bool answers(int status)
        {
            // exchange is null when no request reached the server; callers wrap this in QVERIFY.
            if (!exchange)
                return false;
            exchange->writeHead(status);
            return true;
        }

        FakeHttpServer server;
        StreamRecorder recorder;
        FakeHttpExchange *exchange;
    };

    // The connection is read on the network's own thread and its bytes are
    // posted to this one. Once the server has seen the client close, the
    // last of them has been posted: delivering every posted event hands over
    // all the connection ever carried, with no wait.
    static void deliverWhatTheConnectionCarried() { QCoreApplication::sendPostedEvents(); }

private slots:
    void chunksArriveInOrderAndOnlyTheBodysEndEndsTheStream_data() { addProviderRows(); }
    // The comment line, the "event:" line, the non-JSON line, the array and the object without
    // text give no chunk. "[DONE]" in both spellings ends nothing, so "kota" after it is still
    // delivered, and only endBody ends the stream. The empty text event comes out as an empty
    // chunk, which is the third entry compared below.
    void chunksArriveInOrderAndOnlyTheBodysEndEndsTheStream()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeChunk(": keep-alive comment\n\nevent: delta\n" +
                             ProviderWire::dataLine(type, QStringLiteral("Ala ")));
        // Without a space after the colon, and with white space around it.
        served.exchange->writeChunk("data:" + ProviderWire::textEvent(type, QStringLiteral("ma ")) +
                             "\n   data: " + ProviderWire::textEvent(type, QStringLiteral("")) +
                             "   \n");
        served.exchange->writeChunk("data: {not json\ndata: [1,2]\ndata: {\"other\":true}\n");
        served.exchange->writeChunk("data: [DONE]\n  data:[DONE]  \n");
        // A service that goes on after "[DONE]" is still heard.
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("kota")));
        served.exchange->endBody();
        QVERIFY(served.recorder.waitForEnd());
        QCOMPARE(served.recorder.chunks,
                 (QStringList{QStringLiteral("Ala "), QStringLiteral("ma "), QString(),
                              QStringLiteral("kota")}));
        QCOMPARE(served.recorder.errorText(), QString());
        QCOMPARE(served.recorder.endCount, 1);
    }

    void eachChunkArrivesBeforeTheNextIsWritten_data() { addProviderRows(); }
    // Waiting for the first chunk before the second is written shows that chunks are handed on as
    // they arrive and are not held until the body ends.
    void eachChunkArrivesBeforeTheNextIsWritten()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("pierwszy")));
        QVERIFY(served.recorder.waitForChunks(1));
        QCOMPARE(served.recorder.endCount, 0);
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("drugi")));
        QVERIFY(served.recorder.waitForChunks(2));
        served.exchange->endBody();
        QVERIFY(served.recorder.waitForEnd());
        QCOMPARE(served.recorder.text(), QStringLiteral("pierwszydrugi"));
    }

    void linesAndCharactersTornAcrossWritesComeOutWhole_data() { addProviderRows(); }
    void linesAndCharactersTornAcrossWritesComeOutWhole()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        // "łódź 👍": the "ł" and the emoji are cut inside their UTF-8 bytes, and
        // the CRLF of each line between its two bytes.
        const QByteArray first = "data: " + ProviderWire::textEvent(type, QStringLiteral("łódź "));
        const QByteArray second = "data: " + ProviderWire::textEvent(type, QStringLiteral("👍"));
        // Each cut falls inside the byte sequence searched for, so neither piece of the first or
        // second line holds the whole character.
        const qsizetype inLetter = first.indexOf("\xc5\x82") + 1;
        const qsizetype inEmoji = second.indexOf("\xf0\x9f") + 2;
        // Each piece is read before the next is written, so no two arrive
        // together.
        QNetworkReply *reply = served.recorder.stream().findChild<QNetworkReply *>();
        QVERIFY(reply);
        int reads = 0;
        connect(reply, &QNetworkReply::readyRead, this, [&reads] { ++reads; });
        // Writes one piece and then waits until the reply has signalled new data, so no two pieces
        // can reach the parser in one read.
        const auto writeApart = [&](const QByteArray &piece) {
            const int before = reads;
            served.exchange->writeChunk(piece);
            return QTest::qWaitFor([&] { return reads > before; });
        };
        QVERIFY(writeApart(first.left(inLetter)));
        QVERIFY(writeApart(first.mid(inLetter) + "\r"));
        QVERIFY(writeApart("\n" + second.left(inEmoji)));
        QVERIFY(writeApart(second.mid(inEmoji) + "\r"));
        // After four pieces the first line's CRLF is complete and has given one chunk. The second
        // line ends in a lone "\r", which does not close it, so it waits for the "\n" written
        // next.
        QCOMPARE(served.recorder.chunks.size(), 1);
        served.exchange->writeChunk("\n");
        served.exchange->endBody();
        QVERIFY(served.recorder.waitForEnd());
        QCOMPARE(served.recorder.chunks, (QStringList{QStringLiteral("łódź "), QStringLiteral("👍")}));
    }

    void lastLineWithoutLineFeedIsRead_data() { addProviderRows(); }
    // The second event has no line feed; endBody must still flush it, so the text is "ab".
    void lastLineWithoutLineFeedIsRead()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("a")) +
                             "data: " + ProviderWire::textEvent(type, QStringLiteral("b")));
        served.exchange->endBody();
        QVERIFY(served.recorder.waitForEnd());
        QCOMPARE(served.recorder.text(), QStringLiteral("ab"));
    }

    void statusOtherThan200IsAnErrorEvenWithGoodEvents_data() { addProviderRows(); }
    // 201 is a success class, but any status other than 200 ends with httpError. The good event
    // after it is never delivered, and the text is the bare "HTTP 201".
    void statusOtherThan200IsAnErrorEvenWithGoodEvents()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(201));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("nie")));
        served.exchange->endBody();
        QVERIFY(served.recorder.waitForEnd());
        QVERIFY(served.recorder.chunks.isEmpty());
        QCOMPARE(served.recorder.errorKind(), AIError::Kind::httpError);
        QCOMPARE(served.recorder.errorText(), QStringLiteral("HTTP 201"));
    }

    // A service that echoes the key back (a refused key quoted in its error,
    // a reply repeating it) never gets it shown: every text it sends has the
    // key masked.
    void keyEchoedByTheServiceIsMasked_data() { addProviderRows(); }
    // Both halves use the same server, and each nextExchange takes the next request in turn.
    void keyEchoedByTheServiceIsMasked()
    {
        QFETCH(AIProviderType, type);
        FakeHttpServer server;
        {
            StreamRecorder recorder(start(type, server.baseURL()));
            FakeHttpExchange *exchange = server.nextExchange();
            QVERIFY(exchange);
            // The key appears twice in the message, so one masked copy is not enough for the check
            // below.
            exchange->respond(401, "{\"type\":\"error\",\"error\":{\"message\":\"Invalid API key: " +
                                       testKey.toUtf8() + " (" + testKey.toUtf8() + ")\"}}");
            QVERIFY(recorder.waitForEnd());
            QCOMPARE(recorder.errorKind(), AIError::Kind::httpError);
            QVERIFY2(recorder.errorText().startsWith(QStringLiteral("HTTP 401: Invalid API key: ")),
                     qPrintable(recorder.errorText()));
            QVERIFY2(!recorder.errorText().contains(testKey), qPrintable(recorder.errorText()));
            QVERIFY(recorder.errorText().contains(QStringLiteral("••••")));
        }
        {
            StreamRecorder recorder(start(type, server.baseURL()));
            FakeHttpExchange *exchange = server.nextExchange();
            QVERIFY(exchange);
            exchange->writeHead(200);
            exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("key=") + testKey));
            exchange->writeChunk(
                ProviderWire::errorEvent(type, QStringLiteral("Bad key ") + testKey));
            exchange->endBody();
            QVERIFY(recorder.waitForEnd());
            // The data chunk is delivered with the key masked, and the error event then ends the
            // stream as a streamingError whose text is also masked.
            QCOMPARE(recorder.chunks.size(), 1);
            QVERIFY2(!recorder.chunks.first().contains(testKey), qPrintable(recorder.chunks.first()));
            QCOMPARE(recorder.errorKind(), AIError::Kind::streamingError);
            QVERIFY2(!recorder.errorText().contains(testKey), qPrintable(recorder.errorText()));
        }
    }

    void redirectIsNotFollowed_data() { addProviderRows(); }
    // elsewhere is never given to the stream; its count stays 0, and the server sees only the one
    // request, whose 301 is reported as the bare "HTTP 301".
    void redirectIsNotFollowed()
    {
        QFETCH(AIProviderType, type);
        FakeHttpServer server;
        FakeHttpServer elsewhere;
        StreamRecorder recorder(start(type, server.baseURL()));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        exchange->respond(301, QByteArray(), "text/plain");
        // A Location header would carry the key to another host if followed.
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorText(), QStringLiteral("HTTP 301"));
        QCOMPARE(elsewhere.requestCount(), 0);
        QCOMPARE(server.requestCount(), 1);
    }

    void errorEventInsideAGoodStreamFailsWithTheServicesMessage_data() { addProviderRows(); }
    // The chunk before the error event is kept, the one after it is dropped, and the stream ends
    // exactly once with the service's own message as its text.
    void errorEventInsideAGoodStreamFailsWithTheServicesMessage()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("Począ")));
        served.exchange->writeChunk(ProviderWire::errorEvent(type, QStringLiteral("Overloaded")));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("tek")));
        served.exchange->endBody();
        QVERIFY(served.recorder.waitForEnd());
        QCOMPARE(served.recorder.chunks, QStringList{QStringLiteral("Począ")});
        QCOMPARE(served.recorder.errorKind(), AIError::Kind::streamingError);
        QCOMPARE(served.recorder.errorText(), QStringLiteral("Overloaded"));
        QCOMPARE(served.recorder.endCount, 1);
    }

    void droppedConnectionIsAnError_data() { addProviderRows(); }
    // The drop comes after a chunk has been delivered, so the kept chunk and a non-empty
    // networkError text, without the key, can both be checked.
    void droppedConnectionIsAnError()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("pół")));
        QVERIFY(served.recorder.waitForChunks(1));
        served.exchange->drop();
        QVERIFY(served.recorder.waitForEnd());
        QCOMPARE(served.recorder.chunks, QStringList{QStringLiteral("pół")});
        QCOMPARE(served.recorder.errorKind(), AIError::Kind::networkError);
        QVERIFY(!served.recorder.errorText().isEmpty());
        QVERIFY(!served.recorder.errorText().contains(testKey));
    }

    void refusedConnectionIsAnError_data() { addProviderRows(); }
    void refusedConnectionIsAnError()
    {
        QFETCH(AIProviderType, type);
        // A port that was just free: nothing listens there any more.
        QUrl closed;
        {
            // Port 0 lets the system choose a free port; probe closes it when the scope ends, so
            // the stream's connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closed = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
        }
        StreamRecorder recorder(start(type, closed));
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.errorKind(), AIError::Kind::networkError);
        QVERIFY(!recorder.errorText().isEmpty());
    }

    void cancelClosesTheConnectionAndEndsWithoutError_data() { addProviderRows(); }
    // cancel ends the stream within the call: endCount is 1 with no error before the event loop
    // runs again. The second write and the second cancel come after the server has seen the close;
    // the second cancel leaves endCount at 1, and once every posted event is delivered, "dwa" has
    // not appeared.
    void cancelClosesTheConnectionAndEndsWithoutError()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("raz")));
        QVERIFY(served.recorder.waitForChunks(1));
        served.recorder.stream().cancel();
        QCOMPARE(served.recorder.endCount, 1);
        QCOMPARE(served.recorder.errorText(), QString());
        QVERIFY(served.exchange->waitForClientClose());
        served.exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("dwa")));
        served.recorder.stream().cancel();
        deliverWhatTheConnectionCarried();
        QCOMPARE(served.recorder.chunks, QStringList{QStringLiteral("raz")});
        QCOMPARE(served.recorder.endCount, 1);
    }

    void cancelBeforeSendingSendsNothing_data() { addProviderRows(); }
    // cancel comes before the event loop has run at all, so the stream ends at once.
    void cancelBeforeSendingSendsNothing()
    {
        QFETCH(AIProviderType, type);
        FakeHttpServer server;
        StreamRecorder recorder(start(type, server.baseURL()));
        recorder.stream().cancel();
        QCOMPARE(recorder.endCount, 1);
        // A stream started after it is heard; by then the cancelled one
        // has had its turn to send and has made no connection to send on.
        StreamRecorder later(start(type, server.baseURL()));
        QVERIFY(server.nextExchange());
        QVERIFY(!recorder.stream().findChild<QNetworkAccessManager *>());
        QVERIFY(!recorder.stream().findChild<QNetworkReply *>());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(recorder.endCount, 1);
    }

    void deletingTheStreamAbandonsTheRequest_data() { addProviderRows(); }
    // With the stream abandoned after the head, the server must see the client close the
    // connection, and no end is recorded for it.
    void deletingTheStreamAbandonsTheRequest()
    {
        QFETCH(AIProviderType, type);
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.recorder.reset();
        QVERIFY(served.exchange->waitForClientClose());
        QCOMPARE(served.recorder.endCount, 0);
    }

    void silentServiceTimesOut_data() { addProviderRows(); }
    // The case expects the chunk that arrived to be kept, and the silence after it to end as a
    // networkError with the exact text "The request timed out.".
    void silentServiceTimesOut()
    {
        QFETCH(AIProviderType, type);
        FakeHttpServer server;
        // Long enough for the answer's first chunk to arrive before it on a
        // busy machine: the silence that times out is the one after it.
        StreamRecorder recorder(start(type, server.baseURL(), std::chrono::milliseconds(2000)));
        FakeHttpExchange *exchange = server.nextExchange();
        QVERIFY(exchange);
        exchange->writeHead(200);
        exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("i cisza")));
        QVERIFY(recorder.waitForEnd());
        QCOMPARE(recorder.chunks, QStringList{QStringLiteral("i cisza")});
        QCOMPARE(recorder.errorKind(), AIError::Kind::networkError);
        QCOMPARE(recorder.errorText(), QStringLiteral("The request timed out."));
    }

    // A service, or whatever answers in its place, that sends too much, too
    // long a line, too slowly or no event stream at all: the stream ends
    // with an error in the interface language, holds no more than its limits
    // and closes the connection.
    void answersBeyondTheLimitsEndWithAnError_data()
    {
        // An empty english and polish pair marks the one row that must succeed.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("polish");
        const QString tooLarge = QStringLiteral("The AI provider's answer is too large, so it was stopped.");
        const QString tooLargePl = QStringLiteral("Odpowiedź dostawcy AI jest zbyt duża, więc została przerwana.");
        const QString notEvents = QStringLiteral(
            "Something other than the AI provider answered (the network may ask you to sign in). "
            "Check your internet connection.");
        const QString notEventsPl = QStringLiteral(
            "Zamiast dostawcy AI odpowiedziała inna strona (może sieć wymaga zalogowania się). "
            "Sprawdź połączenie z internetem.");
        QTest::newRow("endless events") << Answer::endlessEvents << tooLarge << tooLargePl;
        QTest::newRow("endless comment lines") << Answer::endlessComments << tooLarge << tooLargePl;
        QTest::newRow("endless line")
            << Answer::endlessLine
            << QStringLiteral("The AI provider's answer has a line that is too long, so it was stopped.")
            << QStringLiteral("Odpowiedź dostawcy AI ma zbyt długi wiersz, więc została przerwana.");
        QTest::newRow("sign-in page with status 200") << Answer::htmlPage << notEvents << notEventsPl;
        QTest::newRow("page sent in pieces") << Answer::htmlInPieces << notEvents << notEventsPl;
        QTest::newRow("one byte at a time")
            << Answer::drip
            << QStringLiteral("The AI provider took too long to answer, so the reply was stopped.")
            << QStringLiteral("Dostawca AI odpowiadał zbyt długo, więc odpowiedź została przerwana.");
        QTest::newRow("event stream with a charset") << Answer::eventStreamWithCharset << QString()
                                                     << QString();
    }
    // Only the OpenAI provider is used here; the limits are set through the endpoint of the stream
    // under test.
    void answersBeyondTheLimitsEndWithAnError()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, english);
        QFETCH(QString, polish);
        const AIProviderType type = AIProviderType::openai;
        AIStreamLimits limits;
        // 256 << 10 is 262144 bytes for the body, and 8 << 10 is 8192 bytes for a line.
        limits.maxBodyBytes = 256 << 10;
        limits.maxLineBytes = 8 << 10;
        // Only the drip row keeps the 600 ms deadline; every other row gets two minutes, so it
        // cannot end on the deadline first.
        limits.deadline = std::chrono::milliseconds(600);
        if (answer != Answer::drip)
            limits.deadline = std::chrono::minutes(2);
        // Each row runs twice, English and then Polish, each time with a new server and stream, so
        // the expected text is picked by language.
        for (const bool inPolish : {false, true}) {
            AppLanguage::setCurrent(inPolish ? AppLanguage::Polish : AppLanguage::English);
            FakeHttpServer server;
            StreamRecorder recorder(start(type, server.baseURL(), std::chrono::seconds(60), limits));
            FakeHttpExchange *exchange = server.nextExchange();
            QVERIFY(exchange);
            switch (answer) {
            case Answer::endlessEvents:
                exchange->writeHead(200);
                // 64 << 20 bytes is 64 MiB, far past the 262144-byte body limit.
                exchange->writeRepeatedly(ProviderWire::dataLine(type, QStringLiteral("x")), 64 << 20);
                break;
            case Answer::endlessComments:
                exchange->writeHead(200);
                exchange->writeRepeatedly(": ping\n", 64 << 20);
                break;
            case Answer::endlessLine:
                exchange->writeHead(200);
                // Every write adds 1006 bytes without a line feed: after 8 writes the line holds
                // 8048 bytes, still within 8192, and the 9th brings it to 9054, past the limit.
                exchange->writeRepeatedly("data: " + QByteArray(1000, 'a'), 64 << 20);
                break;
            case Answer::htmlPage:
                exchange->respond(200, "<html><body>Zaloguj się do sieci</body></html>",
                                  "text/html; charset=utf-8");
                break;
            case Answer::htmlInPieces:
                exchange->writeHead(200, "text/html");
                exchange->writeRepeatedly("<p>Hotel Wi-Fi</p>\n", 64 << 20);
                break;
            case Answer::drip:
                exchange->writeHead(200);
                exchange->drip(ProviderWire::dataLine(type, QStringLiteral("powoli")), 40);
                break;
            case Answer::eventStreamWithCharset:
                // Neither the mixed case nor the charset parameter may keep the body from being
                // read as events.
                exchange->writeHead(200, "Text/Event-Stream; charset=utf-8");
                exchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("tak")));
                exchange->endBody();
                break;
            }
            // A single pass may wait up to 30 s for the stream to end.
            QVERIFY(recorder.waitForEnd(30000));
            QCOMPARE(recorder.endCount, 1);
            // The charset row has no error: it must end cleanly with the one event's text.
            if (english.isEmpty()) {
                QCOMPARE(recorder.errorText(), QString());
                QCOMPARE(recorder.text(), QStringLiteral("tak"));
                continue;
            }
            QCOMPARE(recorder.errorText(), inPolish ? polish : english);
            // Whatever text was delivered before the cut stays within the body limit.
            QVERIFY(recorder.text().toUtf8().size() <= limits.maxBodyBytes);
            // An answer that would go on is cut off; a whole page has ended
            // by itself.
            if (answer != Answer::htmlPage)
                QVERIFY(exchange->waitForClientClose());
        }
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    // A cancel in the middle of a flood ends the stream there and then:
    // nothing more is delivered and the connection is closed.
    void cancelStopsAFloodAtOnce()
    {
        // Only the Claude provider is used; 64 MiB of events keeps the flood running long after
        // the cancel.
        const AIProviderType type = AIProviderType::claude;
        ServedStream served(type);
        QVERIFY(served.answers(200));
        served.exchange->writeRepeatedly(ProviderWire::dataLine(type, QStringLiteral("x")), 64 << 20);
        // Waiting for 1000 chunks puts the cancel in the middle of the flood.
        QVERIFY(served.recorder.waitForChunks(1000));
        served.recorder.stream().cancel();
        QCOMPARE(served.recorder.endCount, 1);
        QCOMPARE(served.recorder.errorText(), QString());
        // The count taken here must not grow once everything the connection carried has been
        // delivered.
        const qsizetype delivered = served.recorder.chunks.size();
        QVERIFY(served.exchange->waitForClientClose());
        deliverWhatTheConnectionCarried();
        QCOMPARE(served.recorder.chunks.size(), delivered);
    }

    void twoStreamsRunSideBySide_data() { addProviderRows(); }
    // Both streams share one server; nextExchange hands their requests over in the order the
    // streams were started.
    void twoStreamsRunSideBySide()
    {
        QFETCH(AIProviderType, type);
        FakeHttpServer server;
        StreamRecorder first(start(type, server.baseURL()));
        FakeHttpExchange *firstExchange = server.nextExchange();
        StreamRecorder second(start(type, server.baseURL()));
        FakeHttpExchange *secondExchange = server.nextExchange();
        QVERIFY(firstExchange && secondExchange);
        firstExchange->writeHead(200);
        secondExchange->writeHead(200);
        // The second stream is written to before the first, so each recorder must receive only the
        // events of its own connection.
        secondExchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("B")));
        firstExchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("A")));
        QVERIFY(first.waitForChunks(1));
        QVERIFY(second.waitForChunks(1));
        // Cancelling the first stream must leave the second running to its clean end with "BB2".
        first.stream().cancel();
        secondExchange->writeChunk(ProviderWire::dataLine(type, QStringLiteral("B2")));
        secondExchange->endBody();
        QVERIFY(second.waitForEnd());
        QCOMPARE(first.text(), QStringLiteral("A"));
        QCOMPARE(second.text(), QStringLiteral("BB2"));
        QCOMPARE(second.errorText(), QString());
    }
};

QTEST_GUILESS_MAIN(StreamPipelineTest)
#include "tst_streampipeline.moc"

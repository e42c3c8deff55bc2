// qf-test-labels: gui webengine
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QtTest>

namespace {

// Every message of the engine's start-up category that passed the rules,
// by type; the rest go on to Qt's handler.
QMutex seenLock;
QList<QtMsgType> seen;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "qt.webenginecontext") == 0) {
        const QMutexLocker locker(&seenLock);
        seen.append(type);
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

// The engine tells the terminal about its graphics set-up at every start:
// the program keeps that report quiet, and nothing else of the engine.
class WebEngineReportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void startReportIsQuietWarningsAreNot()
    {
        qunsetenv("QT_LOGGING_RULES");
        previousHandler = qInstallMessageHandler(collect);
        WebEnginePreview::quietStartReport();
        // The engine writes its report while it starts, before this returns.
        WebEnginePreview::startEngine();
        {
            const QMutexLocker locker(&seenLock);
            QCOMPARE(seen, QList<QtMsgType>());
        }
        const QLoggingCategory category("qt.webenginecontext");
        qCWarning(category) << "a warning";
        qCCritical(category) << "an error";
        qInstallMessageHandler(previousHandler);
        const QMutexLocker locker(&seenLock);
        QCOMPARE(seen, (QList<QtMsgType>{QtWarningMsg, QtCriticalMsg}));
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WebEngineReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webenginereport.moc"

/*
 * Compares the bytes a test produced with a fixture file, or, when QF_UPDATE_GOLDENS is set,
 * writes those bytes to the file and reports a match.
 */
#include "Support/Golden.h"

#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace Golden {

bool matches(const QString &fixtureRelativePath, const QByteArray &actual)
{
    const QString path = TestEnvironment::fixturePath(fixtureRelativePath);
    if (qEnvironmentVariableIsSet("QF_UPDATE_GOLDENS")) {
        // Creates any missing fixture folders so that a new golden file can be written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        out.write(actual);
        return true;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "golden file %s is missing\n", qPrintable(path));
        return false;
    }
    const QByteArray expected = in.readAll();
    if (expected == actual)
        return true;
    // at ends at the length of the common prefix: "abc" against "abd" gives 2, and "ab" against
    // "abc" also gives 2.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    // Shows up to 80 bytes from that point on each side, percent-encoded except for the listed
    // characters, so newlines and control bytes stay visible on one line.
    std::fprintf(stderr, "%s differs at byte %lld:\n  expected: %s\n  actual:   %s\n",
                 qPrintable(fixtureRelativePath), static_cast<long long>(at),
                 expected.mid(at, 80).toPercentEncoding(" <>/=\"'").constData(),
                 actual.mid(at, 80).toPercentEncoding(" <>/=\"'").constData());
    return false;
}

} // namespace Golden

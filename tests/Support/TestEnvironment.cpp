/*
 * Resolves test fixtures against a folder fixed at build time, and turns on QStandardPaths' test
 * mode.
 */
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace TestEnvironment {

QString fixturePath(const QString &relativePath)
{
    return QDir(QStringLiteral(QF_FIXTURES_DIR)).filePath(relativePath);
}

void isolateStandardPaths()
{
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace TestEnvironment

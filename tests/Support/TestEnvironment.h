#pragma once

#include <QString>

// Shared set-up for the test executables.
namespace TestEnvironment {

// Absolute path of a file under tests/fixtures/.
QString fixturePath(const QString &relativePath);

// Redirects QStandardPaths (and with it QSettings' default location) to the
// test locations under the home folder, so that no test reads or writes the
// user's own data, settings or themes. Call it at the start of initTestCase().
void isolateStandardPaths();

} // namespace TestEnvironment

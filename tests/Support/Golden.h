#pragma once

#include <QString>

// Golden output files under tests/fixtures/. A test compares what the code
// makes with the stored file; running the test with QF_UPDATE_GOLDENS=1 in
// the environment writes the file instead (review the diff before keeping it).
namespace Golden {

// True when the text equals the stored file (or the file was just written);
// otherwise prints where the two first differ and returns false.
bool matches(const QString &fixtureRelativePath, const QByteArray &actual);

} // namespace Golden

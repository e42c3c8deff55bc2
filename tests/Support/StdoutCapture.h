#pragma once

#include <QString>

// Captures what the process writes to standard output (where log lines go)
// while it exists; text() returns what was written so far.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    QString text() const;

private:
    int m_savedFd = -1;
    QString m_path;
};

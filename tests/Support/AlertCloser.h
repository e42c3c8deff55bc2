#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Closes every message box the code under test shows, as a user pressing
// OK would, and keeps the text of each: a test can then check what it was
// told without a box holding its event loop. It looks again every
// `intervalMs` until it is destroyed.
class AlertCloser
{
public:
    explicit AlertCloser(int intervalMs = 20)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    m_texts << box->text();
                    box->accept();
                }
            }
        });
        m_timer.start(intervalMs);
    }

    const QStringList &texts() const { return m_texts; }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QStringList m_texts;
};

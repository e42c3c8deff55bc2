#pragma once

#include <QObject>

#include <utility>

// Whether the notes list is being replaced by another filter's, sort
// order's or query's notes (not the same list reloaded), from the change
// until that list is in the model; then the views are told once, and show
// it from its first row.
class ListReplacement : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void begin() { m_underWay = true; }
    bool isUnderWay() const { return m_underWay; }
    // The list asked for is in the model: tells the views, when a
    // replacement was under way.
    void announce()
    {
        if (std::exchange(m_underWay, false))
            emit replaced();
    }

signals:
    void replaced();

private:
    bool m_underWay = false;
};

#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// A labelled stepper (the platform control that settings and editors use for
// numbers): the label shows the value through a text function,
// and two buttons step it within a range. Only the buttons emit
// valueChanged(); setValue() (a value shown from elsewhere) is silent.
class Stepper : public QWidget
{
    Q_OBJECT
public:
    using TextFunction = std::function<QString(double)>;

    Stepper(double minimum, double maximum, double step, TextFunction text,
            QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    QString text() const;
    // Builds the label again, for a change of the interface language.
    void refreshText();

    // What the buttons do: one step, clamped to the range.
    void stepUp();
    void stepDown();

signals:
    void valueChanged(double value);

private:
    void stepTo(double value);
    void updateButtons();

    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
    TextFunction m_text;
    QLabel *m_label;
    QToolButton *m_down;
    QToolButton *m_up;
};

/*
 * A label with minus and plus buttons over a clamped range; the label's text comes from the
 * function supplied. setValue() updates the label and the buttons' enabled states without emitting
 * anything. Each button reaches stepTo() through stepUp() or stepDown(); stepTo() clamps, ignores
 * a value equal to the current one, and only then emits valueChanged(). Holding a button down
 * repeats its step.
 */
#include "Base/Views/Stepper.h"

#include "Base/AppLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

Stepper::Stepper(double minimum, double maximum, double step, TextFunction text, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_value(minimum)
    , m_text(std::move(text))
    , m_label(new QLabel(this))
    , m_down(new QToolButton(this))
    , m_up(new QToolButton(this))
{
    m_down->setObjectName(QStringLiteral("stepDown"));
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_down->setText(QStringLiteral("−"));
    m_up->setText(QStringLiteral("+"));
    m_down->setAutoRepeat(true);
    m_up->setAutoRepeat(true);
    connect(m_down, &QToolButton::clicked, this, &Stepper::stepDown);
    connect(m_up, &QToolButton::clicked, this, &Stepper::stepUp);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    // Fills the label, tooltips and button states for the starting value, the minimum.
    setValue(minimum);
}

void Stepper::setValue(double value)
{
    // There is no clamping here: an out-of-range or non-finite value is shown and kept as given.
    m_value = value;
    refreshText();
    updateButtons();
}

QString Stepper::text() const
{
    return m_label->text();
}

void Stepper::refreshText()
{
    m_label->setText(m_text(m_value));
    // The tooltips are set here, not in the constructor, so a language change through
    // refreshText() renews them too.
    m_down->setToolTip(AppLanguage::pick(QStringLiteral("Zmniejsz"), QStringLiteral("Decrease")));
    m_up->setToolTip(AppLanguage::pick(QStringLiteral("Zwiększ"), QStringLiteral("Increase")));
}

void Stepper::stepUp()
{
    // A stored value outside the range (a hand-edited file) steps back in.
    stepTo(std::isfinite(m_value) ? std::min(m_value + m_step, m_maximum) : m_minimum);
}

void Stepper::stepDown()
{
    // A non-finite value (NaN or infinity) goes to the minimum whichever button is pressed.
    stepTo(std::isfinite(m_value) ? std::max(m_value - m_step, m_minimum) : m_minimum);
}

void Stepper::stepTo(double value)
{
    // For example, with range 1 to 10, step 1 and a stored 15, plus gives min(16, 10) = 10 and
    // minus gives 14, clamped to 10.
    value = std::clamp(value, m_minimum, m_maximum);
    // An unchanged value emits nothing, for example pressing plus again at the maximum.
    if (value == m_value)
        return;
    setValue(value);
    emit valueChanged(value);
}

void Stepper::updateButtons()
{
    const bool finite = std::isfinite(m_value);
    // With a non-finite value, both buttons stay enabled so that either can bring the value back
    // into range.
    m_down->setEnabled(!finite || m_value > m_minimum);
    m_up->setEnabled(!finite || m_value < m_maximum);
}

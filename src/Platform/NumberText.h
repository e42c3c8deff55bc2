#pragma once

#include <QString>

// Number texts of steppers and labels, the same in every locale.
namespace NumberText {

// The whole-number part of a stored value; a value with none (not finite,
// or beyond an int) shows as the fallback.
int wholeNumber(double value, int fallback);

// One decimal with a point: 1.7000000000000002 gives "1.7".
QString oneDecimal(double value);

} // namespace NumberText

#include "Platform/NumberText.h"

#include <cmath>
#include <limits>

namespace NumberText {

int wholeNumber(double value, int fallback)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < double(std::numeric_limits<int>::min()) ||
        truncated > double(std::numeric_limits<int>::max()))
        return fallback;
    return int(truncated);
}

QString oneDecimal(double value)
{
    // asprintf formats in the C locale: a point whatever the user's locale.
    return QString::asprintf("%.1f", value);
}

} // namespace NumberText

/*
 * Maps the three interface sizes to stored strings, display names in the interface language, and
 * font scale factors, and keeps the one current size that scaledSize() multiplies by. The string
 * mapping goes through a single static table built on first use. The name and scale switches send
 * Normal, and any value outside the enum, to the normal result. Until setCurrent() is called, the
 * current size is Normal and its scale is 1.0.
 */
#include "Base/UISize.h"

#include "Base/AppLanguage.h"
#include "Base/RawValueTable.h"

namespace {

const RawValueTable<UISize::Size, QString> &table()
{
    static const RawValueTable<UISize::Size, QString> rows{
        {UISize::Small, QStringLiteral("small")},
        {UISize::Normal, QStringLiteral("normal")},
        {UISize::Large, QStringLiteral("large")},
    };
    return rows;
}

} // namespace

QList<UISize::Size> UISize::allCases()
{
    return table().allCases();
}

std::optional<UISize::Size> UISize::fromRawValue(const QString &raw)
{
    return table().fromRawValue(raw);
}

QString UISize::rawValue(Size size)
{
    return table().rawValue(size);
}

QString UISize::displayName(Size size)
{
    switch (size) {
    case Small:
        return AppLanguage::pick(QStringLiteral("Mały"), QStringLiteral("Small"));
    case Large:
        return AppLanguage::pick(QStringLiteral("Duży"), QStringLiteral("Large"));
    case Normal:
        break;
    }
    return AppLanguage::pick(QStringLiteral("Normalny"), QStringLiteral("Normal"));
}

double UISize::scaleFactor(Size size)
{
    switch (size) {
    case Small:
        return 0.85;
    case Large:
        return 1.2;
    case Normal:
        break;
    }
    return 1.0;
}

double UISize::scaleFactor(const QString &storedValue)
{
    // A stored string that is not in the table, including an empty one, falls back to Normal and
    // so to scale 1.0; "huge", for example, gives 1.0.
    return scaleFactor(fromRawValue(storedValue).value_or(Normal));
}

namespace {
UISize::Size currentSize = UISize::Normal;
}

double UISize::currentScale()
{
    return scaleFactor(currentSize);
}

void UISize::setCurrent(Size size)
{
    currentSize = size;
}

double UISize::scaledSize(double baseSize)
{
    // For example, base 13 at Small gives 13 × 0.85 = 11.05, and at Large gives 15.6.
    return baseSize * currentScale();
}

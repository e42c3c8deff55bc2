#pragma once

#include <QList>
#include <QString>

#include <optional>

// The interface size chosen under "uiSize" and the font scale it gives.
class UISize
{
public:
    enum Size { Small, Normal, Large };

    static QList<Size> allCases();
    // Exactly "small", "normal" and "large".
    static std::optional<Size> fromRawValue(const QString &rawValue);
    static QString rawValue(Size size);
    // "Mały"/"Small", "Normalny"/"Normal", "Duży"/"Large" in the current
    // interface language.
    static QString displayName(Size size);
    static double scaleFactor(Size size);
    // Scale of a stored string: "small" 0.85, "large" 1.2, anything else 1.0.
    static double scaleFactor(const QString &storedValue);
    // The scale of the current interface size, which follows the "uiSize"
    // setting through InterfaceBinding; 1.0 until then.
    static double currentScale();
    // Called by InterfaceBinding when the setting changes (and by tests).
    static void setCurrent(Size size);
    // baseSize × the current scale.
    static double scaledSize(double baseSize);
};

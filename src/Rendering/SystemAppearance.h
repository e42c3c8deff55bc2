#pragma once

namespace SystemAppearance {

// Whether the desktop prefers a dark appearance. Asks the XDG desktop
// portal's "color-scheme" setting over the session bus; when no portal
// answers (or it states no preference), judges by the lightness of the
// application palette's window colour. Without a GUI application, light.
bool prefersDark();

} // namespace SystemAppearance

#pragma once

// Change-only setters: every view model stores a new value through assign()
// and tells its observers only when it returns true.
namespace ChangeOnly {

// Stores the value and reports whether it differs from the one before.
template <typename T>
bool assign(T &field, const T &value)
{
    const bool changed = !(field == value);
    field = value;
    return changed;
}

} // namespace ChangeOnly

#pragma once
// assignChanged(member, value): stores value in member and answers whether it changed; an equal value
// is not stored again. The screens' setters emit their change signal only when it answers true.

#include <utility>

namespace ostrel {

template <typename T, typename V>
bool assignChanged(T &member, V &&value)
{
    if (member == value)
        return false;
    member = std::forward<V>(value);
    return true;
}

} // namespace ostrel

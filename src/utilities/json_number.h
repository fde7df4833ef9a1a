#pragma once

#include <QJsonValue>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace qiro {

// The whole number a JSON value holds, when it is one and fits in T; nothing otherwise. The
// range is checked on the double first: converting a double that does not fit is undefined.
template <typename T> [[nodiscard]] std::optional<T> wholeNumber(const QJsonValue &value)
{
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "a signed integer type");
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Both bounds are powers of two, exactly representable as doubles.
    const double lowest = static_cast<double>(std::numeric_limits<T>::min());
    if (!std::isfinite(number) || number != std::trunc(number) || number < lowest || number >= -lowest)
        return std::nullopt;
    return static_cast<T>(number);
}

} // namespace qiro

#include "model/fill_result.h"

#include <limits>

namespace qiro::fill {

namespace {

const char *typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return "a truth value";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "text";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}

QString quoted(QLatin1StringView member)
{
    return QStringLiteral("\"%1\"").arg(member);
}

} // namespace

std::optional<QJsonValue> ElementReader::present(const QJsonObject &object, QLatin1StringView member) const
{
    if (!ok())
        return std::nullopt;
    QJsonValue value = object.value(member);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return value;
}

void ElementReader::wrongType(const QString &member, const QJsonValue &value, const char *expected)
{
    m_error = QStringLiteral("element %1: %2 is %3, expected %4")
                  .arg(m_index)
                  .arg(member, QLatin1StringView(typeName(value)), QLatin1StringView(expected));
}

void ElementReader::read(QLatin1StringView member, std::optional<int> &field)
{
    const auto value = present(m_object, member);
    if (!value)
        return;
    if (!value->isDouble()) {
        wrongType(quoted(member), *value, "an integer");
        return;
    }
    // QJsonValue keeps JSON integers and doubles alike; toInteger() answers its default for a number
    // with a fraction or one beyond 64 bits, so two different defaults tell those apart.
    const qint64 whole = value->toInteger(0);
    if (whole != value->toInteger(1) || whole < std::numeric_limits<int>::min() ||
        whole > std::numeric_limits<int>::max()) {
        m_error = QStringLiteral("element %1: %2 is %3, not an integer within range")
                      .arg(m_index)
                      .arg(quoted(member))
                      .arg(value->toDouble());
        return;
    }
    field = static_cast<int>(whole);
}

void ElementReader::read(QLatin1StringView member, std::optional<QString> &field)
{
    const auto value = present(m_object, member);
    if (!value)
        return;
    if (!value->isString()) {
        wrongType(quoted(member), *value, "text");
        return;
    }
    field = value->toString();
}

void ElementReader::read(QLatin1StringView member, std::optional<bool> &field)
{
    const auto value = present(m_object, member);
    if (!value)
        return;
    if (!value->isBool()) {
        wrongType(quoted(member), *value, "a truth value");
        return;
    }
    field = value->toBool();
}

void ElementReader::read(QLatin1StringView member, std::optional<QJsonValue> &field)
{
    if (auto value = present(m_object, member))
        field = std::move(*value);
}

void ElementReader::read(QLatin1StringView parent, QLatin1StringView member, std::optional<QString> &field)
{
    const auto outer = present(m_object, parent);
    if (!outer)
        return;
    if (!outer->isObject()) {
        wrongType(quoted(parent), *outer, "an object");
        return;
    }
    const QJsonObject inner = outer->toObject();
    const auto value = present(inner, member);
    if (!value)
        return;
    if (!value->isString()) {
        wrongType(quoted(parent) + QStringLiteral(" → ") + quoted(member), *value, "text");
        return;
    }
    field = value->toString();
}

FillResult dataArray(const QJsonValue &json, QJsonArray &array)
{
    if (!json.isObject())
        return FillResult::failure(
            QStringLiteral("the answer is %1, expected an object with a \"data\" array")
                .arg(QLatin1StringView(typeName(json))));
    const QJsonValue data = json.toObject().value(QLatin1StringView("data"));
    if (!data.isArray())
        return FillResult::failure(
            QStringLiteral("\"data\" is %1, expected an array").arg(QLatin1StringView(typeName(data))));
    array = data.toArray();
    return FillResult::success();
}

FillResult plainArray(const QJsonValue &json, QJsonArray &array)
{
    if (!json.isArray())
        return FillResult::failure(
            QStringLiteral("the input is %1, expected an array").arg(QLatin1StringView(typeName(json))));
    array = json.toArray();
    return FillResult::success();
}

FillResult notAnObject(qsizetype index, const QJsonValue &element)
{
    return FillResult::failure(QStringLiteral("element %1 is %2, expected an object")
                                   .arg(index)
                                   .arg(QLatin1StringView(typeName(element))));
}

} // namespace qiro::fill

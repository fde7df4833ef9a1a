#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qiro {

// The outcome of filling a record list from a decoded answer. A fill never throws: an answer of the
// wrong shape comes back as a failure with a reason a developer can read, and the records appended
// before the faulty element stay in the list.
class [[nodiscard]] FillResult
{
public:
    [[nodiscard]] static FillResult success() { return FillResult(); }
    [[nodiscard]] static FillResult failure(QString reason)
    {
        FillResult result;
        result.m_ok = false;
        result.m_reason = std::move(reason);
        return result;
    }

    [[nodiscard]] bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // Empty on success.
    [[nodiscard]] const QString &reason() const { return m_reason; }

private:
    FillResult() = default;

    bool m_ok = true;
    QString m_reason;
};

namespace fill {

// Reads the fields of one array element. A missing or null member leaves the field absent; a member
// of another JSON type stops the reader, and every later read is skipped, so a record's reading code
// is a plain list of read() calls followed by one check of ok().
class ElementReader
{
public:
    ElementReader(const QJsonObject &object, qsizetype index) : m_object(object), m_index(index) {}

    // Integer fields take JSON numbers without a fraction (3 and 3.0 alike) that fit an int.
    void read(QLatin1StringView member, std::optional<int> &field);
    void read(QLatin1StringView member, std::optional<QString> &field);
    void read(QLatin1StringView member, std::optional<bool> &field);
    // Raw JSON: any value but null is kept as it is, for another record class to read later.
    void read(QLatin1StringView member, std::optional<QJsonValue> &field);
    // A text inside a member object ("class" → "name"). A missing or null parent leaves the field
    // absent; a parent that is not an object is a wrong type.
    void read(QLatin1StringView parent, QLatin1StringView member, std::optional<QString> &field);

    [[nodiscard]] bool ok() const { return m_error.isEmpty(); }
    [[nodiscard]] FillResult result() const
    {
        return ok() ? FillResult::success() : FillResult::failure(m_error);
    }

private:
    // The member's value when the field is to be read from it; nothing when it is absent or an
    // earlier read failed.
    [[nodiscard]] std::optional<QJsonValue> present(const QJsonObject &object,
                                                    QLatin1StringView member) const;
    void wrongType(const QString &member, const QJsonValue &value, const char *expected);

    const QJsonObject &m_object;
    qsizetype m_index;
    QString m_error;
};

// The "data" array of a response object. Anything else (a status code, an array, text, an object
// without "data" or with a "data" that is not an array) is a failure.
[[nodiscard]] FillResult dataArray(const QJsonValue &json, QJsonArray &array);

// The input itself as an array, for fills that are handed a member's array directly.
[[nodiscard]] FillResult plainArray(const QJsonValue &json, QJsonArray &array);

[[nodiscard]] FillResult notAnObject(qsizetype index, const QJsonValue &element);

// Appends one record per element in array order, reading each with readFields(ElementReader &,
// Record &). Stops at the first element that is not an object or has a member of the wrong type;
// what was appended before it stays.
template <typename Record, typename ReadFields>
FillResult appendRecords(QList<Record> &list, const QJsonArray &array, ReadFields readFields)
{
    const qsizetype count = array.size();
    list.reserve(list.size() + count);
    for (qsizetype index = 0; index < count; ++index) {
        const QJsonValue element = array.at(index);
        if (!element.isObject())
            return notAnObject(index, element);
        const QJsonObject object = element.toObject();
        ElementReader reader(object, index);
        Record record;
        readFields(reader, record);
        if (!reader.ok())
            return reader.result();
        list.append(std::move(record));
    }
    return FillResult::success();
}

} // namespace fill
} // namespace qiro

/*
 * Turns the JSON of a course details answer into a CourseDetails. The entry function checks that
 * the answer and its "data" are objects, then hands the text and count members to small readers,
 * which write into a local struct and return whether the type fits. A missing or null member
 * passes and leaves its default, so an empty "data" object still gives a result, with empty texts
 * and zero counts.
 */
#include "screens/catalogue_answers.h"

#include "utilities/json_number.h"

#include <QJsonObject>

namespace qiro {

namespace {

// Reads one member that must be text or null (or missing). False for any other type.
bool readText(const QJsonObject &object, const QString &member, QString &field)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

// Absent or null leaves the field without a value, while "" sets it to an empty text.
// CourseInfoPage::takeDetails relies on this: without a value it keeps the image it already has.
bool readOptionalText(const QJsonObject &object, const QString &member, std::optional<QString> &field)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

bool readCount(const QJsonObject &object, const QString &member, int &field)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return true;
    const std::optional<int> number = wholeNumber<int>(value);
    if (!number || *number < 0)
        return false;
    field = *number;
    return true;
}

} // namespace

std::optional<CourseDetails> readCourseDetails(const QJsonValue &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonValue dataValue = answer.toObject().value(QStringLiteral("data"));
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    CourseDetails details;
    // The chain stops at the first misfit; the half-filled struct is then dropped, never returned.
    bool ok = readOptionalText(data, QStringLiteral("courseImage"), details.courseImage) &&
              readText(data, QStringLiteral("courseName"), details.courseName) &&
              readText(data, QStringLiteral("className"), details.className) &&
              readText(data, QStringLiteral("pathName"), details.pathName) &&
              readText(data, QStringLiteral("details"), details.details) &&
              readText(data, QStringLiteral("teacherImage"), details.teacherImage) &&
              readCount(data, QStringLiteral("sectionCount"), details.sectionCount) &&
              readCount(data, QStringLiteral("sectionContentCount"), details.sectionContentCount) &&
              readCount(data, QStringLiteral("worksheetSectionCount"), details.worksheetSectionCount) &&
              readCount(data, QStringLiteral("worksheetContentCount"), details.worksheetContentCount);
    if (!ok)
        return std::nullopt;
    const QJsonValue teacher = data.value(QStringLiteral("teacherData"));
    if (teacher.isObject()) {
        const QJsonObject teacherData = teacher.toObject();
        // Subject and description are read only for their type: a number in either refuses the
        // answer, though neither text is kept.
        QString unused;
        if (!readText(teacherData, QStringLiteral("name"), details.teacherName) ||
            !readText(teacherData, QStringLiteral("subject"), unused) ||
            !readText(teacherData, QStringLiteral("description"), unused))
            return std::nullopt;
    } else if (!teacher.isNull() && !teacher.isUndefined()) {
        return std::nullopt;
    }
    // Nothing is converted here: 1 or "true" refuses the answer, while missing or null means not
    // subscribed.
    const QJsonValue subscribed = data.value(QStringLiteral("isUserSubscribe"));
    if (subscribed.isBool())
        details.userSubscribed = subscribed.toBool();
    else if (!subscribed.isNull() && !subscribed.isUndefined())
        return std::nullopt;
    // Taken with no type check; a missing member is stored as Undefined, not Null.
    details.enrolmentMethods = data.value(QStringLiteral("courseEnrolmentMethods"));
    details.userEnrolmentInfo = data.value(QStringLiteral("userEnrolmentInfo"));
    return details;
}

} // namespace qiro

#include "widgets/course_list_view.h"

namespace qiro {

CourseListModel::CourseListModel(const QList<CourseListData> &courses, QObject *parent)
    : QAbstractListModel(parent), m_courses(courses)
{
}

int CourseListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_all ? m_courses.size() : m_rows.size());
}

const CourseListData *CourseListModel::courseAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const qsizetype position = m_all ? row : m_rows.at(row);
    if (position >= m_courses.size())
        return nullptr;
    return &m_courses.at(position);
}

QVariant CourseListModel::data(const QModelIndex &index, int role) const
{
    const CourseListData *course = courseAt(index.row());
    if (!course || index.column() != 0)
        return {};
    auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    switch (role) {
    case IdentifierRole:
        return course->identifier.value_or(0);
    case StudyClassIdRole:
        return course->studyClassId.value_or(0);
    case CourseImageRole:
        return text(course->courseImage);
    case CourseNameRole:
        return text(course->courseName);
    case ClassNameRole:
        return text(course->className);
    case TeacherNameRole:
        return text(course->teacherName);
    case TeacherImageRole:
        return text(course->teacherImage);
    case HasTeacherImageRole:
        return course->teacherImage.has_value();
    case IsUserSubscribeRole:
        return course->isUserSubscribe.value_or(false);
    default:
        return {};
    }
}

QHash<int, QByteArray> CourseListModel::roleNames() const
{
    return {
        {IdentifierRole, "identifier"},
        {StudyClassIdRole, "studyClassId"},
        {CourseImageRole, "courseImage"},
        {CourseNameRole, "courseName"},
        {ClassNameRole, "className"},
        {TeacherNameRole, "teacherName"},
        {TeacherImageRole, "teacherImage"},
        {HasTeacherImageRole, "hasTeacherImage"},
        {IsUserSubscribeRole, "isUserSubscribe"},
    };
}

void CourseListModel::refill(const std::function<void()> &fill)
{
    const int before = rowCount();
    beginResetModel();
    fill();
    m_all = true;
    m_rows.clear();
    endResetModel();
    if (before != rowCount())
        Q_EMIT countChanged();
}

void CourseListModel::showAll()
{
    const int before = rowCount();
    beginResetModel();
    m_all = true;
    m_rows.clear();
    endResetModel();
    if (before != rowCount())
        Q_EMIT countChanged();
}

void CourseListModel::showClass(int classId)
{
    const int before = rowCount();
    beginResetModel();
    m_all = false;
    m_rows.clear();
    const qsizetype size = m_courses.size();
    for (qsizetype position = 0; position < size; ++position) {
        if (m_courses.at(position).studyClassId == classId)
            m_rows.append(position);
    }
    endResetModel();
    if (before != rowCount())
        Q_EMIT countChanged();
}

} // namespace qiro

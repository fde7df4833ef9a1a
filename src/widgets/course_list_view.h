#pragma once

#include "model/course_list_data.h"

#include <QAbstractListModel>
#include <QList>

namespace qiro {

// The courses the catalogue grid shows: a view over the shared course list, never a copy of its
// records. It holds either the whole list or the positions of the courses of one class, so a
// class chip costs one pass over integers and the grid builds only the tiles in view.
//
// The model must be told when the shared list was refilled (showAll or showClass); until then it
// keeps its rows, which all still name records of the list, because it never holds more rows than
// the list has.
class CourseListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdentifierRole = Qt::UserRole + 1,
        StudyClassIdRole,
        CourseImageRole,
        CourseNameRole,
        ClassNameRole,
        TeacherNameRole,
        TeacherImageRole,
        HasTeacherImageRole,
        IsUserSubscribeRole,
    };
    Q_ENUM(Role)

    explicit CourseListModel(const QList<CourseListData> &courses, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return rowCount(); }
    // The record shown in a row; null for a row that does not exist.
    [[nodiscard]] const CourseListData *courseAt(int row) const;

    // Every course of the shared list, in list order.
    void showAll();
    // The courses of the shared list whose studyClassId is `classId`, in list order.
    void showClass(int classId);

Q_SIGNALS:
    void countChanged();

private:
    const QList<CourseListData> &m_courses;
    bool m_all = true;
    QList<qsizetype> m_rows; // positions in m_courses when !m_all
};

} // namespace qiro

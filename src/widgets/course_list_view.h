#pragma once

#include "model/course_list_data.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace qiro {

// The courses the catalogue grid shows: a view over the shared course list, never a copy of its
// records. It holds either the whole list or the positions of the courses of one class, so a
// class chip costs one pass over integers and the grid builds only the tiles in view.
//
// The shared list is refilled only through refill(), so the grid never reads a row the list no
// longer holds.
class CourseListModel final : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the catalogue")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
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

    // Runs `fill`, which replaces the shared list's records, then shows the whole list.
    void refill(const std::function<void()> &fill);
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

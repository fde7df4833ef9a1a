#pragma once

#include "app/navigator.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QVariantList>
#include <QVariantMap>

namespace qiro::test {

// The rows of a list model as a view sees them: one map per row, keyed by role name.
[[nodiscard]] inline QVariantList modelRows(const QAbstractItemModel *model)
{
    QVariantList rows;
    const QHash<int, QByteArray> roles = model->roleNames();
    for (int row = 0; row < model->rowCount(); ++row) {
        QVariantMap entry;
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
            entry.insert(QString::fromUtf8(role.value()), model->data(model->index(row, 0), role.key()));
        rows.append(entry);
    }
    return rows;
}

// Puts Qt's model tester on every list model of every screen `navigator` opens from now on (the
// screen's own and those of its parts), for as long as the screen lives: a model that reports its
// rows wrongly fails the running test.
inline void testModelsOfOpenedScreens(Navigator &navigator)
{
    QObject::connect(&navigator, &QAbstractItemModel::rowsInserted, &navigator,
                     [&navigator](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row) {
                             Screen *screen = navigator.at(row);
                             if (!screen)
                                 continue;
                             const auto models = screen->findChildren<QAbstractItemModel *>();
                             for (QAbstractItemModel *model : models)
                                 new QAbstractItemModelTester(
                                     model, QAbstractItemModelTester::FailureReportingMode::QtTest, screen);
                         }
                     });
}

} // namespace qiro::test

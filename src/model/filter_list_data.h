#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One study path of the filters.
struct StudyPathFilterList
{
    std::optional<int> identifier;     // "identifier", the study path id
    std::optional<QString> pathName;   // "pathName"
    std::optional<QJsonValue> classes; // "classes" as sent; StudyClassFilterList reads it

    // Replaces the list with the study paths of a filter-data answer's "data" array.
    [[nodiscard]] static FillResult studyPathFilterData(QList<StudyPathFilterList> &studyPathList,
                                                        const QJsonValue &json);

    friend bool operator==(const StudyPathFilterList &, const StudyPathFilterList &) = default;
};

// One study class of the chosen path.
struct StudyClassFilterList
{
    std::optional<int> id;       // "id", the study class id
    std::optional<QString> name; // "name"

    // Replaces the list with the classes of one study path, given its "classes" array itself.
    [[nodiscard]] static FillResult studyClassFilterData(QList<StudyClassFilterList> &studyClassList,
                                                         const QJsonValue &classes);

    friend bool operator==(const StudyClassFilterList &, const StudyClassFilterList &) = default;
};

// One entry of the class bar above the catalogue.
struct StudyClassFilterListBar
{
    std::optional<int> identifier;    // "identifier", the study class id; 0 for the "all" entry
    std::optional<QString> className; // "className"

    // The entry that always stands first: every class, named in Arabic whatever the language.
    [[nodiscard]] static StudyClassFilterListBar allClasses();

    // Replaces the list with the "all" entry followed by the classes of a class-filter answer's
    // "data" array. The "all" entry is there even when the answer has no array.
    [[nodiscard]] static FillResult studyClassFilterData(QList<StudyClassFilterListBar> &studyClassList,
                                                         const QJsonValue &json);

    friend bool operator==(const StudyClassFilterListBar &, const StudyClassFilterListBar &) = default;
};

} // namespace qiro

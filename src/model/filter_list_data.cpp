/*
 * Turns decoded JSON answers into the record lists behind the filters: study paths, the classes of
 * one path, and the class bar. Each fill empties its list, gets the array to read, then lets
 * fill::appendRecords build one record per element. The first two work as a pair: a path keeps its
 * raw "classes" value, which is later handed to studyClassFilterData.
 */
#include "model/filter_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult StudyPathFilterList::studyPathFilterData(QList<StudyPathFilterList> &studyPathList,
                                                    const QJsonValue &json)
{
    studyPathList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(studyPathList, data, [](fill::ElementReader &in, StudyPathFilterList &path) {
        in.read("identifier"_L1, path.identifier);
        in.read("pathName"_L1, path.pathName);
        // Any JSON type is accepted here, so a "classes" of the wrong shape surfaces only when
        // StudyClassFilterList reads it.
        in.read("classes"_L1, path.classes);
    });
}

FillResult StudyClassFilterList::studyClassFilterData(QList<StudyClassFilterList> &studyClassList,
                                                      const QJsonValue &classes)
{
    studyClassList.clear();
    QJsonArray array;
    if (FillResult found = fill::plainArray(classes, array); !found)
        return found;
    return fill::appendRecords(studyClassList, array,
                               [](fill::ElementReader &in, StudyClassFilterList &entry) {
                                   in.read("id"_L1, entry.id);
                                   in.read("name"_L1, entry.name);
                               });
}

StudyClassFilterListBar StudyClassFilterListBar::allClasses()
{
    return StudyClassFilterListBar{0, QStringLiteral("الكل")};
}

FillResult StudyClassFilterListBar::studyClassFilterData(QList<StudyClassFilterListBar> &studyClassList,
                                                         const QJsonValue &json)
{
    studyClassList.clear();
    // Goes in before the array is checked, so a failed fill still leaves this entry; two good
    // elements give a list of three.
    studyClassList.append(allClasses());
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(studyClassList, data,
                               [](fill::ElementReader &in, StudyClassFilterListBar &entry) {
                                   in.read("identifier"_L1, entry.identifier);
                                   in.read("className"_L1, entry.className);
                               });
}

} // namespace qiro

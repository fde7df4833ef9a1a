/*
 * Fills the worksheet list from an answer's "data" array, one record per element, after dropping
 * the previous contents.
 */
#include "model/worksheet_content_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult WorksheetContentListData::contentData(QList<WorksheetContentListData> &contentList,
                                                 const QJsonValue &json)
{
    contentList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(contentList, data,
                               [](fill::ElementReader &in, WorksheetContentListData &sheet) {
                                   // The first wrong type turns the reads after it into no-ops,
                                   // and the half-read record is not appended.
                                   in.read("courseId"_L1, sheet.courseId);
                                   in.read("worksheetSectionId"_L1, sheet.worksheetSectionId);
                                   in.read("identifier"_L1, sheet.identifier);
                                   in.read("sectionName"_L1, sheet.sectionName);
                                   in.read("details"_L1, sheet.details);
                                   // JSON member names are matched by case, so a "file" would
                                   // leave the field absent without a failure.
                                   in.read("File"_L1, sheet.file);
                               });
}

} // namespace qiro

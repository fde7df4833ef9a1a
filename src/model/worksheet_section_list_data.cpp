/*
 * Fills the list of a course's worksheet sections from the "data" array; after a failure it holds
 * at most the sections read in this call.
 */
#include "model/worksheet_section_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult WorksheetSectionListData::sectionData(QList<WorksheetSectionListData> &sectionList,
                                                 const QJsonValue &json)
{
    sectionList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(sectionList, data,
                               [](fill::ElementReader &in, WorksheetSectionListData &section) {
                                   in.read("identifier"_L1, section.identifier);
                                   in.read("sectionName"_L1, section.sectionName);
                                   // An int field: 3 or 3.0 is taken, 3.5 or an array fails the
                                   // fill.
                                   in.read("sectionContent"_L1, section.sectionContent);
                               });
}

} // namespace qiro

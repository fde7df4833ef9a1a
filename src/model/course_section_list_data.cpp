#include "model/course_section_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult CourseSectionListData::sectionData(QList<CourseSectionListData> &sectionList,
                                              const QJsonValue &json)
{
    sectionList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(sectionList, data,
                               [](fill::ElementReader &in, CourseSectionListData &section) {
                                   in.read("identifier"_L1, section.identifier);
                                   in.read("sectionName"_L1, section.sectionName);
                                   in.read("sectionContent"_L1, section.sectionContent);
                               });
}

} // namespace qiro

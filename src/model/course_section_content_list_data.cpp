#include "model/course_section_content_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult
CourseSectionContentListData::sectionContentData(QList<CourseSectionContentListData> &sectionContentList,
                                                 const QJsonValue &json)
{
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(sectionContentList, data,
                               [](fill::ElementReader &in, CourseSectionContentListData &content) {
                                   in.read("thumbnailImage"_L1, content.thumbnailImage);
                                   in.read("contentName"_L1, content.contentName);
                                   in.read("vimeoVideoFiles"_L1, content.vimeoVideoFiles);
                                   in.read("vimeoVideoDuration"_L1, content.vimeoVideoDuration);
                                   in.read("identifier"_L1, content.identifier);
                               });
}

FillResult VideoQualityList::videoQualityData(QList<VideoQualityList> &videoQualityList,
                                              const QJsonValue &files)
{
    videoQualityList.clear();
    QJsonArray array;
    if (FillResult found = fill::plainArray(files, array); !found)
        return found;
    return fill::appendRecords(videoQualityList, array, [](fill::ElementReader &in, VideoQualityList &entry) {
        in.read("video_info"_L1, "quality"_L1, entry.quality);
        in.read("video_info"_L1, "public_name"_L1, entry.publicName);
        in.read("video_link"_L1, entry.videoLink);
    });
}

} // namespace qiro

#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One lesson of a video section.
struct CourseSectionContentListData
{
    std::optional<QString> thumbnailImage;     // "thumbnailImage", an image URL
    std::optional<QString> contentName;        // "contentName"
    std::optional<QJsonValue> vimeoVideoFiles; // "vimeoVideoFiles" as sent; VideoQualityList reads it
    std::optional<QString> vimeoVideoDuration; // "vimeoVideoDuration", as displayed
    std::optional<QJsonValue> identifier;      // "identifier" as sent: which lesson it is, for its progress

    // Appends the lessons of one page of a section-contents answer's "data" array. Unlike the other
    // fills it does not clear the list: pages accumulate, and the caller clears before the first.
    [[nodiscard]] static FillResult
    sectionContentData(QList<CourseSectionContentListData> &sectionContentList, const QJsonValue &json);

    friend bool operator==(const CourseSectionContentListData &,
                           const CourseSectionContentListData &) = default;
};

// One quality in which the playing lesson is offered.
struct VideoQualityList
{
    std::optional<QString> quality;    // "video_info" → "quality"
    std::optional<QString> publicName; // "video_info" → "public_name", shown in the quality menu
    std::optional<QString> videoLink;  // "video_link", the URL of the video file

    // Replaces the list with the qualities of one lesson, given its "vimeoVideoFiles" array itself.
    [[nodiscard]] static FillResult videoQualityData(QList<VideoQualityList> &videoQualityList,
                                                     const QJsonValue &files);

    friend bool operator==(const VideoQualityList &, const VideoQualityList &) = default;
};

} // namespace qiro

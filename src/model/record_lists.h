#pragma once

#include "model/ads_list_data.h"
#include "model/course_list_data.h"
#include "model/course_section_content_list_data.h"
#include "model/course_section_list_data.h"
#include "model/enrolment_method_data.h"
#include "model/filter_list_data.h"
#include "model/mbok_transaction_history_list_data.h"
#include "model/user_enrolment_list_data.h"
#include "model/worksheet_content_list_data.h"
#include "model/worksheet_section_list_data.h"

#include <QList>

namespace qiro {

// Every record list of the program in one place. The application owns one and hands it to the
// screens that fill or read the lists; a test makes its own, so no test sees another's records.
// Lists start empty and are filled with the record classes' fill operations, for example
//     CourseListData::courseData(lists.courseList, answer);
// Everything runs on the user-interface thread; nothing here is locked.
struct RecordLists
{
    QList<CourseListData> courseList;
    QList<CourseSectionListData> sectionList;
    QList<CourseSectionContentListData> sectionContentList;
    QList<VideoQualityList> videoQualityList;
    // The worksheet sections, kept apart from the video sections of sectionList.
    QList<WorksheetSectionListData> worksheetSectionList;
    QList<WorksheetContentListData> contentList;
    QList<StudyPathFilterList> studyPathList;
    // The classes of the path chosen on the filters screen.
    QList<StudyClassFilterList> studyClassList;
    // The class bar above the catalogue, "all" first.
    QList<StudyClassFilterListBar> studyClassBarList;
    QList<EnrolmentListData> enrolmentMethodData;
    QList<UserEnrolmentListData> userEnrolmentList;
    QList<MbokTransactionHistoryListData> transactionList;
    QList<AdsListData> adsList;
};

} // namespace qiro

#include "screens/section_content_screens.h"

#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/worksheet_content_screen.h"

namespace qiro {

void registerSectionContentScreens()
{
    SectionContentRoutes::setLessonsScreen([](MyApp &app, const LessonsRoute &route) -> Screen * {
        std::optional<int> lessonIndex;
        if (route.lesson.isDouble())
            lessonIndex = route.lesson.toInt();
        return new CourseSectionContentPage(app, route.enrolmentMethods, route.courseId, route.courseName,
                                            route.userSubscribed, route.sectionId, route.sectionName,
                                            lessonIndex, route.userEnrolmentInfo);
    });
    SectionContentRoutes::setWorksheetsScreen([](MyApp &app, const WorksheetsRoute &route) -> Screen * {
        return new WorksheetContentPage(app, route.courseId, route.sectionId, route.courseName,
                                        route.sectionName);
    });
}

} // namespace qiro

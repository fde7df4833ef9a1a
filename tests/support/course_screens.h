#pragma once

#include "app/my_app.h"
#include "app/navigator.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"

#include <QTest>
#include <optional>

namespace qiro::test {

// The way a student goes from a course's page to its lessons, each screen waited for until it
// has loaded; null where one never does (within 20 s each).

// The course's sections, from its page.
inline CourseSectionPage *openCourseSections(MyApp &app, int courseId)
{
    auto *info = new CourseInfoPage(app, courseId, std::nullopt);
    app.navigator()->push(info, QStringLiteral("course-info"));
    if (!QTest::qWaitFor([info] { return info->viewState() == LoadStatus::Loaded; }, 20'000))
        return nullptr;
    info->openSections(0);
    auto *sections = qobject_cast<CourseSectionPage *>(app.navigator()->top());
    if (!sections ||
        !QTest::qWaitFor([sections] { return sections->videoState() == LoadStatus::Loaded; }, 20'000))
        return nullptr;
    return sections;
}

// The lessons of the course's first video section.
inline CourseSectionContentPage *openLessonList(MyApp &app, int courseId)
{
    CourseSectionPage *sections = openCourseSections(app, courseId);
    if (!sections)
        return nullptr;
    sections->openVideoSection(0);
    auto *list = qobject_cast<CourseSectionContentPage *>(app.navigator()->top());
    if (!list || !QTest::qWaitFor([list] { return list->lessons()->status() == LoadStatus::Loaded; }, 20'000))
        return nullptr;
    return list;
}

} // namespace qiro::test

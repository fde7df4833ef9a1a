#include "screens/screen_routes.h"

#include "app/routes.h"
#include "screens/course_section_content_screen.h"
#include "screens/worksheet_content_screen.h"

namespace qiro {

void registerScreenRoutes(Routes &routes)
{
    routes.set<LessonsRoute>([](MyApp &app, const LessonsRoute &route) -> Screen * {
        return new CourseSectionContentPage(app, route.course, route.sectionId, route.sectionName,
                                            route.lesson);
    });
    routes.set<WorksheetsRoute>([](MyApp &app, const WorksheetsRoute &route) -> Screen * {
        return new WorksheetContentPage(app, route.course, route.sectionId, route.sectionName);
    });
    // The subscription screens (SubscriptionRoute, SubscriptionsRoute) are not part of this build:
    // the entries that lead there are not offered.
}

} // namespace qiro

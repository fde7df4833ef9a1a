#include "screens/screen_routes.h"

#include "app/routes.h"
#include "screens/course_section_content_screen.h"
#include "screens/payment_screens/subscription_page.h"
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
    routes.set<SubscriptionRoute>([](MyApp &app, const SubscriptionRoute &route) -> Screen * {
        return new SubscriptionPage(app, route.course);
    });
    // The subscriptions screen (SubscriptionsRoute) is not part of this build: the entry that
    // leads there is not offered.
}

} // namespace qiro

#include "screens/screen_routes.h"

#include "app/routes.h"
#include "screens/course_section_content_screen.h"
#include "screens/downloads/downloads_page.h"
#include "screens/drawer_screens/my_subscription_page.h"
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
    routes.set<SubscriptionsRoute>([](MyApp &app, const SubscriptionsRoute &route) -> Screen * {
        return new MySubscriptionPage(app, route.courses, route.user, route.languageCode);
    });
    routes.set<DownloadsRoute>([](MyApp &app, const DownloadsRoute &) -> Screen * {
        return new DownloadsPage(app, Downloads::instance());
    });
}

} // namespace qiro

#pragma once

#include "services/networking.h"

#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <typeinfo>

namespace qiro {

class MyApp;
class Screen;

// One course as the screens of that course share it: what it is, and how the student stands with
// it. Made once where the course's details arrive and never changed afterwards; the subscription
// members travel on unread to the screens that decide with them.
struct CourseContext
{
    int id = 0;
    QString name;
    bool subscribed = false;
    QJsonValue enrolmentMethods;
    QJsonValue userEnrolmentInfo;

    [[nodiscard]] static std::shared_ptr<const CourseContext> make(int id, QString name, bool subscribed,
                                                                   QJsonValue enrolmentMethods,
                                                                   QJsonValue userEnrolmentInfo = {})
    {
        return std::make_shared<const CourseContext>(CourseContext{
            id, std::move(name), subscribed, std::move(enrolmentMethods), std::move(userEnrolmentInfo)});
    }
};
using Course = std::shared_ptr<const CourseContext>;

// The routes from one part of the program to a screen of another, each with what it carries.
struct LessonsRoute
{
    Course course;
    int sectionId = 0;
    QString sectionName;
    std::optional<int> lesson; // the lesson to start with
};

struct WorksheetsRoute
{
    Course course;
    int sectionId = 0;
    QString sectionName;
};

// A lesson clicked by a student who is not subscribed to its course.
struct SubscriptionRoute
{
    Course course;
};

// The account tab's "my_subscription" entry.
struct SubscriptionsRoute
{
    RequestResult courses;
    QJsonValue user;
    QString languageCode;
};

// The student's kept lessons and worksheets (the account tab, the loading screen's failure view).
struct DownloadsRoute
{
};

// The application's table of routes: for each route, the one place that makes its screen. The
// program fills it once at start-up; a test fills it with what the test needs. Asking for a route
// that has no screen is a fault of the program: it is reported loudly and nothing opens.
class Routes
{
public:
    template <typename Route> using Factory = std::function<Screen *(MyApp &, const Route &)>;

    template <typename Route> void set(Factory<Route> factory)
    {
        std::get<Factory<Route>>(m_factories) = std::move(factory);
    }

    // For routes whose screens a build may lack on purpose; the entry leading there is then not
    // offered at all.
    template <typename Route> [[nodiscard]] bool has() const
    {
        return static_cast<bool>(std::get<Factory<Route>>(m_factories));
    }

    template <typename Route> [[nodiscard]] Screen *make(MyApp &app, const Route &route) const
    {
        const Factory<Route> &factory = std::get<Factory<Route>>(m_factories);
        if (!factory) {
            reportMissing(typeid(Route).name());
            return nullptr;
        }
        return factory(app, route);
    }

private:
    static void reportMissing(const char *route);

    std::tuple<Factory<LessonsRoute>, Factory<WorksheetsRoute>, Factory<SubscriptionRoute>,
               Factory<SubscriptionsRoute>, Factory<DownloadsRoute>>
        m_factories;
};

} // namespace qiro

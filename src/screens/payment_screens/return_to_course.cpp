#include "screens/payment_screens/return_to_course.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "model/course_list_data.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "services/qiro_restfulapi.h"

namespace qiro::return_to_course {

Screen *stopAt(const Navigator &navigator, Down down, int courseId)
{
    for (int index = navigator.depth() - 1; index > 0; --index) {
        Screen *screen = navigator.at(index);
        if (down == Down::ToMainScreen && qobject_cast<NavigationHomeScreen *>(screen))
            return screen;
        if (down == Down::ToCourseScreen) {
            const auto *course = qobject_cast<CourseInfoPage *>(screen);
            if (course && course->courseId() == courseId)
                return screen;
        }
    }
    return navigator.at(0);
}

namespace {

// An answer with a status code instead of JSON goes on to the main screen as that code.
QJsonValue userValue(const RequestResult &user)
{
    if (user.isJson())
        return user.json();
    if (user.isStatus())
        return user.status();
    return {};
}

// The course's picture, as the new catalogue lists it, for its page's header.
std::optional<QString> courseImage(const RequestResult &courses, int courseId)
{
    QList<CourseListData> list;
    if (!courses.isJson() || !CourseListData::courseData(list, courses.json()).ok())
        return std::nullopt;
    for (const CourseListData &course : std::as_const(list)) {
        if (course.identifier == courseId)
            return course.courseImage;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<Outcome> run(MyApp &app, Flow flow, int courseId, Down down)
{
    const std::optional<RequestResult> courses =
        co_await flow.request([] { return ApiModel().getAllCourse(); });
    if (!courses)
        co_return Outcome::Abandoned;
    if (courses->isFailure())
        co_return Outcome::Failed;
    const std::optional<RequestResult> user = co_await flow.request([] { return ApiModel().auth(); });
    if (!user)
        co_return Outcome::Abandoned;
    if (user->isFailure())
        co_return Outcome::Failed;

    Navigator *navigator = app.navigator();
    const Screen *stop = stopAt(*navigator, down, courseId);
    flow.release();
    navigator->pushAndRemoveUntil(
        new NavigationHomeScreen(app, *courses, userValue(*user), 0),
        [stop](const Screen *screen) { return screen == stop; }, QStringLiteral("loading-screen"));
    navigator->push(new CourseInfoPage(app, courseId, courseImage(*courses, courseId)),
                    QStringLiteral("course-info"));
    co_return Outcome::Done;
}

} // namespace qiro::return_to_course

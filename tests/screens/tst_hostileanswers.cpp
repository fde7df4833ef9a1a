// Every screen that asks the service for something, against every kind of answer a broken link,
// a captive portal, a misconfigured proxy or a hostile service can give: the student must be able
// to go on (every busy flag ends, a retry or back works), nothing may be fetched from anywhere but
// the service, and an answer too large to hold must be cut at its cap.
//
// The columns are the screens, one table entry each: how to open it, which request the answer
// goes to, which flag says the screen has dealt with it, how the student retries or leaves. The
// rows are the answers. A case is one of each.

#include "app/my_app.h"
#include "app/url_guard.h"
#include "model/filter_list_data.h"
#include "player/lesson_player.h"
#include "screens/all_courses_screen.h"
#include "screens/auth_screens/change_password_screen.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/email_signup_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/bottom_nav_screens/my_account_page.h"
#include "screens/bottom_nav_screens/wallet_page.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/drawer_screens/my_subscription_page.h"
#include "screens/drawer_screens/profile_screen.h"
#include "screens/filters_screen.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "screens/payment_screens/mtn_payment_page.h"
#include "screens/payment_screens/spay_payment_page.h"
#include "screens/payment_screens/subscription_page.h"
#include "screens/payment_screens/zain_payment_page.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/networking.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/installer_updates.h"
#include "support/models.h"
#include "support/recording_player.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"
#include "widgets/popup_ads.h"
#include "widgets/popup_update_app.h"
#include "widgets/progress_dialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>
#include <memory>

using namespace qiro;
using namespace qiro::test;

namespace {

// These ids go both into the paths the fake service answers and into the records the screens read,
// so the two sides match only while both use the constants. kCourse 5 and kSection 9 give
// "/course/5/section/9/contents", and kMbokPlan 32 gives
// "/course/5/Subscription/32/mbok/subscribe". The plans must stay distinct, since a plan's number
// is what tells one channel's path from another's.
constexpr int kCourse = 5;
constexpr int kSection = 9;
constexpr int kFreeMethod = 31;
constexpr int kMbokPlan = 32;
constexpr int kMtnPlan = 51;
constexpr int kZainPlan = 52;
constexpr int kSpayPlan = 53;

// How long a case may take to settle: the limits below make it a second or two, and this is well
// below the program's own limits (30 s of silence, 60 s for a whole answer), so that a screen
// settles in time only through the shortened ones.
constexpr int kSettleMs = 20'000;

// The limits of the HTTP client, shortened for every case so that a stalled or dripping answer
// fails in a fraction of a second instead of 30 to 60.
constexpr int kTransferTimeoutMs = 400;
// The slow drip is ended by this limit and not by the one for silence: it sends 8 bytes every 20
// ms, so the 400 ms of silence never come about, while its 64 KiB would need 8192 sends, about 164
// seconds. Within 800 ms only some 40 sends, or 320 bytes, get through. A drip interval at or
// above the silence limit would make that row test the wrong limit.
constexpr int kAnswerDeadlineMs = 800;
constexpr int kRateWindowMs = 400;

// What may still go out once the client has seen an answer grow past its cap: what the kernel's
// buffers hold, and what Qt's network thread reads on meanwhile, more the slower this thread is
// (as under the sanitizer). A client that cut the answer at its cap took no more than the cap and
// this.
constexpr qint64 kSlack = 32 * 1024 * 1024;
// What may go out before a client refuses an answer by the size it announces.
constexpr qint64 kHeadSlack = 8 * 1024 * 1024;
// How much larger than its cap a huge answer is: a client that took it whole would have taken
// far more than the slack beyond the cap.
constexpr qint64 kHugeBeyondCap = 96 * 1024 * 1024;

// Spins the event loop until `done` holds, without QTest::qWaitFor's 10 ms naps between turns:
// a case goes through many turns (handshakes, requests, answers), and they add up over the
// table. False when `timeoutMs` passes first.
template <typename Predicate> bool waitFor(Predicate done, int timeoutMs)
{
    // The predicate is asked before the deadline, so a condition that already holds returns true
    // without a turn of the loop, and one that came true during the last turn still counts even if
    // the time ran out in that same turn.
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    // The timer ends the nested loop every 2 ms, so the predicate is asked again even when nothing
    // else happens. Without it exec() would have no reason to return, and neither the predicate
    // nor the deadline would be looked at again.
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        loop.exec();
        // Objects given to deleteLater() are not reliably deleted by a nested event loop, so their
        // deletion is asked for here on every turn. Predicates depend on it: answersEnded grows
        // when a reply is destroyed, and the QPointers of a Case become null only once the screen
        // is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A plain TCP port that records whoever connects: every http:, ftp: and markup address of the
// table points here, so that a fetch from one of them cannot go unnoticed.
class Trap : public QObject
{
public:
    Trap()
    {
        // Port 0 lets the system pick a free port, which url() reads back from the server.
        // Addresses of the trap can therefore be built only from a living Trap, which is why the
        // tables carry placeholders instead of finished addresses.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied until it returns null. A connection counts as soon as it is accepted,
            // whatever would be sent on it; that is why the same port can stand in for http: and
            // ftp: without speaking either. The abort ends the client's attempt at once, so that a
            // stray fetch shows up as a count and not as a slow case.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    [[nodiscard]] QString url(const QString &scheme, const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_server.serverPort()).arg(path);
    }
    int connections = 0;

private:
    QTcpServer m_server;
};

// ---------------------------------------------------------------------------------------------
// One case: the program, the service and what the screen did.

struct Case
{
    // The Case owns none of these five; they are filled in by TestHostileAnswers::begin. When the
    // fixture does not start, begin returns before it sets `trap`, so a null trap is the sign of a
    // failed start, and each test checks it before it goes on.
    FakeService *service = nullptr;
    MyApp *app = nullptr;
    RecordingDesktop *desktop = nullptr;
    FakeService *elsewhere = nullptr; // another https origin the client trusts
    Trap *trap = nullptr;
    // A main screen kept off the stack, for the tabs: only what they open shows on the stack.
    std::unique_ptr<PlainScreen> host;
    // A QPointer, because a flow may close and delete the screen while the case still looks at it;
    // the pointer is then null instead of dangling. It holds a QObject and not a Screen because
    // the tabs under test are set here directly, without being pushed on the stack.
    QPointer<QObject> screen; // the screen (or tab) under test
    QPointer<Screen> later;   // a screen it opened that the case goes on with
    // Shared with the players that the factory in openLessons makes, so the case can read the
    // addresses at its end whatever has become of the player that recorded them.
    std::shared_ptr<QList<QUrl>> played = std::make_shared<QList<QUrl>>();
    // Filled by serve() and by TestHostileAnswers::answer, and compared with the path of each
    // recorded request, so the entries carry the "/api" prefix. A path that no column scripted
    // makes verifyNothingElseFetched fail, even if the service would have answered it.
    QSet<QString> expected;           // the paths the screens may ask the service for
    QHash<QString, int> answersEnded; // replies whose handling is over, by path
    // Columns whose opening goes through an earlier step set this back to 0 before they send the
    // request under test. Otherwise the report of the earlier step would already satisfy a
    // `finished > 0` in their `settled`.
    int finished = 0;                 // flows the screen reported as finished

    // Goes through `app`, so neither this nor top() may be called before the fixture has started.
    // top() gives null when the uppermost screen is of another type, which the columns use to ask
    // whether a certain dialog is up.
    [[nodiscard]] Navigator &nav() const { return *app->navigator(); }
    template <typename T> [[nodiscard]] T *as() const { return qobject_cast<T *>(screen.data()); }
    template <typename T> [[nodiscard]] T *top() const { return qobject_cast<T *>(nav().top()); }
    [[nodiscard]] bool closed() const
    {
        // A screen that has been deleted counts as closed, and so does an object that is no Screen
        // at all. The answer therefore says something only for pages that were pushed on the
        // stack.
        auto *page = qobject_cast<Screen *>(screen.data());
        return !page || page->isClosed();
    }

    [[nodiscard]] int requestsTo(const QString &path) const
    {
        int count = 0;
        // The comparison adds 0 or 1 per request. Only the path is compared, not the query, so
        // both pages of a paged list count under one path: after the first page and "?page=2" the
        // count for lessonsPath() is 2, which the next-page columns wait for.
        for (const RecordedRequest &request : service->requests())
            count += request.path == QStringLiteral("/api") + path;
        return count;
    }
    // Waits until the service received more than `before` requests for `path`.
    [[nodiscard]] bool askedAgain(const QString &path, int before) const
    {
        // The caller must take `before` ahead of the action that should cause the request. With
        // one request on record it passes 1, and this returns true at the second. If the count
        // were taken after the action, a request that went out at once would be missed and the
        // wait would run its full 20 seconds.
        return waitFor([&] { return requestsTo(path) > before; }, kSettleMs);
    }

    void serve(const QByteArray &method, const QString &path, const FakeResponse &response)
    {
        // The service is scripted with the path below "/api", while the requests it records carry
        // the prefix. That is why the set gets the longer form and service->on the shorter one;
        // the other overloads keep to the same rule.
        expected.insert(QStringLiteral("/api") + path);
        service->on(method, path, response);
    }
    void serve(const QByteArray &method, const QString &path, const QJsonValue &answer)
    {
        serve(method, path, FakeResponse::json(answer));
    }
    void serve(const QByteArray &method, const QString &path, FakeService::Handler handler)
    {
        expected.insert(QStringLiteral("/api") + path);
        service->on(method, path, std::move(handler));
    }

    template <typename Object, typename Signal> void countFinished(Object *object, Signal signal)
    {
        // The object is also the context of the connection, so the counting ends with it. The
        // lambda takes no arguments and so fits a signal of any signature. It writes into this
        // Case, which must outlive the object; cleanup() keeps to that by resetting the fixture
        // before the Case.
        QObject::connect(object, signal, object, [this] { ++finished; });
    }

    // Pushes `page` on the stack and makes it the screen under test.
    template <typename T> T *open(T *page, const QString &route)
    {
        // The push comes before `screen` is set, so work that a page does while it is pushed
        // cannot find itself through the Case. Signals that may come during the push have to be
        // connected beforehand, as openLoading and openPhoneLogin do.
        nav().push(page, route);
        screen = page;
        return page;
    }
};

// Closes the messages over the screen as the student would: "ok", or a click beside one that has
// no button. False when one stays (a message whose "ok" leads on, which is not the student's
// way back).
bool dismissMessages(Case &c)
{
    // The bound keeps a message that comes back each time it is closed from holding the case for
    // ever. Since a clear stack is noticed only in the round after the last message went, six
    // rounds can clear at most five messages; a sixth one makes the result false.
    for (int round = 0; round < 6; ++round) {
        Screen *top = c.nav().top();
        if (auto *message = qobject_cast<DialogMessage *>(top)) {
            if (message->hasOkButton())
                message->ok();
            else
                c.nav().scrimClicked(message);
            // Only the pointer values are compared, so it does not matter whether the message has
            // been deleted by now. If the same message is still on top, neither "ok" nor the click
            // beside it took it away, and a further round would do no better.
            if (c.nav().top() == message)
                return false;
            continue;
        }
        // These dialogs have no button, so the click beside them is the one way out. A dialog that
        // ignores the click while its request is still running stays on top and gives false, which
        // the callers take as an answer of its own.
        if (qobject_cast<ProgressDialog *>(top) || qobject_cast<SearchingDialog *>(top)) {
            c.nav().scrimClicked(top);
            if (c.nav().top() == top)
                return false;
            continue;
        }
        // Whatever else is on top counts as clear, be it a page, an empty stack or a dialog of
        // another kind. The free enrolment, cancellation and continue dialogs are thus left
        // standing, and the columns look for them with top() afterwards.
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// JSON helpers

// Every value at `path` of `value` ("data/*/courseName": "*" walks every element of an array).
void replaceAt(QJsonValue &value, QStringView path, const QJsonValue &with)
{
    if (path.isEmpty()) {
        value = with;
        return;
    }
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QStringView head = slash < 0 ? path : path.left(slash);
    const QStringView rest = slash < 0 ? QStringView() : path.mid(slash + 1);
    // A "*" that meets something other than an array changes nothing, and so does a member name
    // that meets something other than an object. A wrong path is therefore silent: the answer
    // stays sound, and no test fails at this place.
    if (head == QLatin1String("*")) {
        if (!value.isArray())
            return;
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            QJsonValue element = array.at(i);
            replaceAt(element, rest, with);
            array[i] = element;
        }
        value = array;
        return;
    }
    if (!value.isObject())
        return;
    QJsonObject object = value.toObject();
    QJsonValue member = object.value(head.toString());
    // A missing member in the middle of a path is left missing, but a missing last member is
    // created. So "userInfo/data/userPhoneNumber" adds the number to a record that lacks it,
    // provided that "userInfo" and "data" exist.
    if (member.isUndefined() && !rest.isEmpty())
        return;
    replaceAt(member, rest, with);
    object.insert(head.toString(), member);
    value = object;
}

// Goes through FakeResponse::json so that bytes built by hand are written the same way as whole
// answers. deepAnswer also uses it for the member names, which come out quoted and escaped.
QByteArray compact(const QJsonValue &value)
{
    return FakeResponse::json(value).body;
}

// Wrong types: every text a number and every number a text (truth values become texts too).
QJsonValue swapScalars(const QJsonValue &value)
{
    // Containers keep their shape and their member names, so a parser finds each member where it
    // expects it, only with the wrong type in it. {"id": 5, "name": "x", "on": true} becomes
    // {"id": "5", "name": 7, "on": "true"}. A null stays null, as it has no counterpart to swap
    // with.
    switch (value.type()) {
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = swapScalars(it.value());
        return object;
    }
    case QJsonValue::Array: {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = swapScalars(array.at(i));
        return array;
    }
    case QJsonValue::String:
        return 7;
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value;
    }
}

// Wrong types: every object an array of its values and every array an object keyed "0", "1", ...
QJsonValue swapContainers(const QJsonValue &value)
{
    // The swap goes all the way down, and member names are lost where an object becomes an array.
    // {"data": [{"a": 1}]} turns into [{"0": [1]}]: the outer object becomes an array, its list
    // becomes an object keyed by position, and the inner object an array again. Scalars stay as
    // they are, so this row tests the shapes alone.
    if (value.isObject()) {
        QJsonArray array;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            array.append(swapContainers(it.value()));
        return array;
    }
    if (value.isArray()) {
        QJsonObject object;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            object.insert(QString::number(i), swapContainers(array.at(i)));
        return object;
    }
    return value;
}

// Every number replaced through `change`.
QJsonValue mapNumbers(const QJsonValue &value, double (*change)(double))
{
    // `change` is a plain function pointer, so a lambda passed here may not capture anything.
    // Truth values and texts that look like numbers pass through untouched, because only real JSON
    // numbers reach the call.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = mapNumbers(it.value(), change);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = mapNumbers(array.at(i), change);
        return array;
    }
    if (value.isDouble())
        return change(value.toDouble());
    return value;
}

// Arrays `levels` deep in place of every member of the answer (or of the whole answer).
QByteArray deepAnswer(const QJsonValue &healthy, int levels)
{
    // Written out as text, so that the depth costs no recursion on this side. With levels 2 the
    // answer {"a": 1, "b": 2} becomes {"a":[[]],"b":[[]]}: the member names stay, so the screen
    // gets as far as reading each member and finds the nested arrays there.
    const QByteArray deep = QByteArray(levels, '[') + QByteArray(levels, ']');
    if (!healthy.isObject())
        return deep;
    QByteArray body = "{";
    const QJsonObject object = healthy.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The body holds just the opening brace before the first member, so a size above 1 means
        // that a member has been written and a comma is due.
        if (body.size() > 1)
            body += ',';
        body += compact(it.key()) + ':' + deep;
    }
    return body + '}';
}

// The healthy answer padded with blanks (JSON allows them) to at least `size` bytes, so that a
// drip or a cut has something to drip or cut.
QByteArray padded(QByteArray body, qsizetype size)
{
    // A body that is long enough already comes back unchanged, as the 64 KiB installer does when
    // 64 KiB are asked for. For JSON the blanks after the value do not change its meaning; for a
    // shorter download they would simply be more bytes.
    if (body.size() < size)
        body.append(QByteArray(size - body.size(), ' '));
    return body;
}

QByteArray pdfBytes()
{
    // Only the marker at the beginning is that of a PDF; the repeated line is filler that brings
    // the size to 64 KiB or slightly more. Anything that had to render the document would need a
    // real one here.
    QByteArray bytes = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    while (bytes.size() < 64 * 1024)
        bytes += "1 0 obj << /Type /Catalog >> endobj\n";
    return bytes;
}

QByteArray installerBytes()
{
    // A fixed pattern and not random bytes, because this is called several times and the results
    // must agree: the update answer takes its size from here, the download column its bytes and
    // its cap, and the script of the update check serves it. The first bytes are 7, 38 and 69.
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Sound answers of the service

// A signed-in student with a Zain number and one running Zain subscription.
QJsonObject user()
{
    // Starts from the shared signed-in record and overwrites two members. replaceAt does nothing
    // when "userInfo/data" is missing, so a change to the shape of that record would silently take
    // the number and the subscription away. The enrolment uses kCourse and kZainPlan, so that the
    // cancel request of that subscription goes to the path its column answers.
    QJsonValue value = signedInUser();
    replaceAt(value, u"userInfo/data/userPhoneNumber", QStringLiteral("249912345678"));
    replaceAt(value, u"userInfo/data/userEnrolment",
              QJsonObject{{"data", QJsonArray{QJsonObject{{"enrolmentType", "zain"},
                                                          {"isEnrolled", true},
                                                          {"courseId", kCourse},
                                                          {"enrolmentId", kZainPlan},
                                                          {"status", 1}}}}});
    return value.toObject();
}

QJsonObject courses(const Case &c)
{
    // Two courses, each with both pictures pointed at the fake service. hostileUrls tells sound
    // pictures from replaced ones by the service's origin, so the picture it did not replace must
    // come from there.
    QJsonObject answer = courseListAnswer(2);
    QJsonValue value = answer;
    replaceAt(value, u"data/*/courseImage", c.service->url(QStringLiteral("/img/course.png")));
    replaceAt(value, u"data/*/teacherImage", c.service->url(QStringLiteral("/img/teacher.png")));
    return value.toObject();
}

QJsonObject courseDetails(const Case &c)
{
    // The student counts as subscribed here and the list of enrolment methods is empty. Both
    // pictures come from the service, for the same reason as those of the course list.
    return {{"data", QJsonObject{{"courseImage", c.service->url(QStringLiteral("/img/course.png"))},
                                 {"courseName", "الفيزياء"},
                                 {"className", "الصف الثالث"},
                                 {"pathName", "المساق العلمي"},
                                 {"details", "مقدمة في الميكانيكا."},
                                 {"teacherData", QJsonObject{{"name", "د. منى"}}},
                                 {"teacherImage", c.service->url(QStringLiteral("/img/teacher.png"))},
                                 {"sectionCount", 2},
                                 {"sectionContentCount", 4},
                                 {"worksheetSectionCount", 1},
                                 {"worksheetContentCount", 2},
                                 {"courseEnrolmentMethods", QJsonObject{{"data", QJsonArray{}}}},
                                 {"isUserSubscribe", true},
                                 {"userEnrolmentInfo", QJsonObject{{"status", 1}}}}}};
}

QJsonObject sections()
{
    // Serves for the video tab and the worksheet tab alike, since the screen asks for both and
    // only one of the two answers is under test in a case.
    return {
        {"data",
         QJsonArray{QJsonObject{{"identifier", 11}, {"sectionName", "الوحدة الأولى"}, {"sectionContent", 3}},
                    QJsonObject{{"identifier", 12}, {"sectionName", "Unit 2"}, {"sectionContent", 1}}}}};
}

QString lessonsPath()
{
    return QStringLiteral("/course/%1/section/%2/contents").arg(kCourse).arg(kSection);
}

QString worksheetsPath()
{
    // The triple e belongs to the path as the screens are scripted for it, here and in the
    // sections columns. The service is matched by the exact path, so the spelling must be the same
    // wherever it occurs.
    return QStringLiteral("/course/%1/section/%2/worksheeet-contents").arg(kCourse).arg(kSection);
}

bool isSecondPage(const RecordedRequest &request)
{
    // The page number stands in the query, and the link to page 2 made by pagination() carries it.
    // A request without a "page", or with another number, counts as one for the first page and
    // gets the sound answer.
    return request.query().queryItemValue(QStringLiteral("page")) == QLatin1String("2");
}

QJsonObject pagination(const Case &c, const QString &path, int page)
{
    // Page 1 links to page 2, and page 2 carries null, which says that the list ends there. The
    // sound script thus has exactly two pages, and a correct list stops after its second request.
    const QJsonValue next =
        page == 1 ? QJsonValue(c.service->url(path + QStringLiteral("?per_page=50&page=2"))) : QJsonValue();
    return {
        {"pagination",
         QJsonObject{{"current_page", page}, {"total_pages", 2}, {"links", QJsonObject{{"next", next}}}}}};
}

QJsonObject lessons(const Case &c, int page)
{
    QJsonArray data;
    for (int i = 1; i <= 2; ++i) {
        // The numbers run on over the pages, so page 1 holds lessons 1 and 2 and page 2 lessons 3
        // and 4. No two rows share a name or a picture, and a row of page 2 cannot be mistaken for
        // one of page 1.
        const int lesson = (page - 1) * 2 + i;
        data.append(QJsonObject{
            {"contentName", QStringLiteral("الدرس %1").arg(lesson)},
            {"thumbnailImage", c.service->url(QStringLiteral("/img/lesson%1.png").arg(lesson))},
            {"vimeoVideoDuration", "12:30"},
            {"vimeoVideoFiles",
             QJsonArray{QJsonObject{
                 {"video_link", QStringLiteral("https://cdn.example/lesson%1/360p.mp4").arg(lesson)},
                 {"video_info", QJsonObject{{"quality", "sd"}, {"public_name", "360p"}}}}}}});
    }
    return {{"data", data}, {"meta", pagination(c, lessonsPath(), page)}};
}

QJsonObject worksheets(const Case &c, int page)
{
    QJsonArray data;
    for (int i = 1; i <= 2; ++i) {
        // Numbered as the lessons are: page 1 has the identifiers 501 and 502, page 2 has 503 and
        // 504. Sheet 1 is the file that the worksheet columns serve; the others are only listed.
        const int sheet = (page - 1) * 2 + i;
        data.append(QJsonObject{{"identifier", 500 + sheet},
                                {"sectionName", QStringLiteral("ورقة %1").arg(sheet)},
                                {"details", "الكسور"},
                                {"File", c.service->url(QStringLiteral("/files/sheet%1.pdf").arg(sheet))}});
    }
    return {{"data", data}, {"meta", pagination(c, worksheetsPath(), page)}};
}

QJsonObject enrolmentMethods()
{
    // Every method is active and without automatic renewal. The free one must be in the list
    // because the free enrolment column looks for it by channel; the paid one shows that the
    // search does not simply take whatever comes.
    auto method = [](int id, const char *type, int days, int cost) {
        return QJsonObject{{"identifier", id},      {"enrolType", type}, {"enrolmentDuration", days},
                           {"enrolmentCost", cost}, {"status", 1},       {"isAutoRenewal", false}};
    };
    return {{"data", QJsonArray{method(kFreeMethod, "free", 30, 0), method(kMbokPlan, "mbok", 90, 2500)}}};
}

QJsonObject update(const Case &c)
{
    // One version above the running one, so that the update popup has something to offer, while
    // scriptStart answers with the running version itself. App_Size is the true size of the bytes
    // served for App_Path.
    return {{"data", QJsonObject{{"App_Version", kAppVersion + 1},
                                 {"App_Path", c.service->url(QStringLiteral("/files/QiroSetup.exe"))},
                                 {"App_Size", installerBytes().size()},
                                 {"Version_Description", "تحسينات في الأداء"}}}};
}

QString planPath(int plan, const QString &channelAndStep)
{
    // planPath(52, "zain/initpayment") gives "/course/5/Subscription/52/zain/initpayment". The
    // columns use it for the scripted answers as well as for counting requests, so that both
    // always mean the same path.
    return QStringLiteral("/course/%1/Subscription/%2/%3").arg(kCourse).arg(plan).arg(channelAndStep);
}

ChosenPlan plan(int enrolmentId, const QJsonValue &userResponse)
{
    // The payment pages get the student's record along with the plan: signed in for the channel
    // that confirms on a landing page, signed out for the channels that work with a PIN.
    ChosenPlan chosen;
    chosen.courseId = kCourse;
    chosen.courseName = QStringLiteral("الفيزياء");
    chosen.enrolmentId = enrolmentId;
    chosen.duration = 30;
    chosen.cost = 1000;
    chosen.userResponse = userResponse;
    return chosen;
}

// What the loading screen asks for, answered soundly.
void scriptStart(Case &c)
{
    // Some columns put one of these very paths under test. That works because begin() runs the
    // script first and answer() registers the tested answer for the same path afterwards, so the
    // later registration has to be the one that counts.
    c.serve("GET", QStringLiteral("/test"), QJsonObject{{"ok", true}});
    c.serve("GET", QStringLiteral("/all-courses"), courses(c));
    c.serve("GET", QStringLiteral("/course/filter/studyclass"), classBarAnswer());
    c.serve("GET", QStringLiteral("/ads"), adsAnswer());
    c.serve("GET", QStringLiteral("/auth/user"), user());
    c.serve("GET", QStringLiteral("/updater/check-updates"), updateAnswer(kAppVersion));
}

// The way back to a course after a payment or a sign-in by PIN.
void scriptReturn(Case &c)
{
    // A flow that ends well takes the student on to other screens, which send requests of their
    // own. They need sound answers and must be among the expected paths, or
    // verifyNothingElseFetched would report them.
    c.serve("GET", QStringLiteral("/all-courses"), courses(c));
    c.serve("GET", QStringLiteral("/auth/user"), user());
    c.serve("GET", QStringLiteral("/course/%1/details").arg(kCourse), courseDetails(c));
}

// ---------------------------------------------------------------------------------------------
// The columns: one per request a screen sends.

// Where a URL member may lead.
enum class Reach
{
    View,        // a picture: the state hands it to its view, whose guard decides; never fetched here
    ServiceOnly, // a next page: the service's own origin only (it carries the token)
    Https,       // a video, a worksheet, the installer: https from a named host
    Landing,     // a text put into the MTN landing page's address, never an address itself
};

// hostileUrls goes through these functions in the order `use`, `used`, `exposed`, and skips an
// empty one. `used` is looked at only when `use` is set. What `exposed` returns may include
// pictures that were not replaced; they pass by the service's origin.
struct UrlMember
{
    QString name;
    QString jsonPath; // in the column's sound answer
    Reach reach;
    // What the student does for the screen to use the member (nothing for pictures).
    std::function<void(Case &)> use;
    // True once the use has been dealt with.
    std::function<bool(Case &)> used;
    // The addresses the screen hands to its view.
    std::function<QStringList(Case &)> exposed;
};

// A case runs through a column in a fixed order: `script` within begin(), then the answer for
// `path`, then `open`, `settled` and `recover`. `shown` and `urls` come in between and only in the
// tests about texts and addresses. The functions get the Case each time and keep nothing between
// cases, so one table serves them all.
struct Column
{
    QString name;
    QByteArray method;
    // Also the key for counting requests, finding deliveries and looking up answersEnded, so it
    // must be the path exactly as the screen requests it, without its query.
    QString path; // below "/api"
    // The sound answer of the request: JSON, or the bytes of a download.
    std::function<QJsonValue(Case &)> healthy;
    // Bytes here mark the column as a download, and `healthy` then stays empty. That keeps it out
    // of the tests about JSON, which take only columns with `healthy`. A column with neither, like
    // the reachability test, gets a small JSON object as its sound answer and meets the transport
    // rows only.
    QByteArray download;
    // Where another request to the same path gets a sound answer instead (the first page of a
    // list whose next page is under test); null when every request there is the one under test.
    std::function<std::optional<FakeResponse>(Case &, const RecordedRequest &)> before;
    std::function<void(Case &)> script; // the other requests, answered soundly
    std::function<void(Case &)> open;   // opens the screen and has it send the request
    // Asked again on each turn of the loop, so it must be cheap and change nothing. It has to
    // become true for failed answers as well as for good ones, since the cases wait for the end of
    // the handling and not for success.
    std::function<bool(Case &)> settled;
    // The student's retry or way back: true when it worked.
    std::function<bool(Case &)> recover;
    // The texts the screen shows from the answer, by path, and what it holds for them (those
    // texts only, in any order).
    QStringList texts;
    // Called once the screen has settled. It may open and close other screens on the way, and an
    // empty list fails the test, so a column must return the held texts themselves and not skip
    // missing ones.
    std::function<QStringList(Case &)> shown;
    QList<UrlMember> urls;
    // The largest answer the request takes in: the API's cap, or the download's own (the
    // worksheet view is given the API's by `open`).
    qint64 cap = network::kMaxApiAnswerBytes;
};

QStringList modelTexts(const QAbstractItemModel *model, const QStringList &roles)
{
    // Goes row by row and within a row by the order of `roles`: two lessons with a name and a
    // duration give name 1, duration 1, name 2, duration 2. The next-page columns cut off the
    // first four texts on the strength of this order. A role the model lacks gives an empty text
    // and not a shorter list.
    QStringList texts;
    for (const QVariant &row : modelRows(model)) {
        for (const QString &role : roles)
            texts << row.toMap().value(role).toString();
    }
    return texts;
}

QStringList mapTexts(const QVariantList &entries, const QString &key)
{
    QStringList texts;
    for (const QVariant &entry : entries)
        texts << entry.toMap().value(key).toString();
    return texts;
}

// The loading screen, with a short retry hold.
LoadingScreen *openLoading(Case &c)
{
    // The counter is connected before the screen is pushed, so a test of the service that ends
    // during the push is not missed. The hold of 50 ms is set early too, before the run can need
    // it.
    auto *loading = new LoadingScreen(*c.app);
    loading->setRetryHoldMs(50);
    c.countFinished(loading, &LoadingScreen::connectivityTested);
    return c.open(loading, QStringLiteral("loading"));
}

bool loadingSettled(Case &c)
{
    // A run that stopped at a failure and one that came through both count, since either leaves
    // the student with something to do. The screen itself must still exist, as its state is what
    // is read.
    auto *loading = c.as<LoadingScreen>();
    return loading && (loading->runState() == LoadingScreen::RunState::Stopped ||
                       loading->runState() == LoadingScreen::RunState::Finished);
}

NavigationHomeScreen *home(Case &c)
{
    // Looks through the whole stack from the bottom, because the main screen may lie under an
    // update or advertisement popup and need not be on top.
    for (int i = 0; i < c.nav().depth(); ++i) {
        if (auto *screen = qobject_cast<NavigationHomeScreen *>(c.nav().at(i)))
            return screen;
    }
    return nullptr;
}

// A stopped run offers the retry button, which tests the service again; a finished run has
// opened the main screen.
bool loadingRecovers(Case &c)
{
    auto *loading = c.as<LoadingScreen>();
    if (!loading)
        return false;
    if (loading->runState() == LoadingScreen::RunState::Finished)
        return home(c) != nullptr;
    if (!loading->failureShown())
        return false;
    // The count is taken ahead of the retry, and the busy state is read directly after it, before
    // the wait turns the event loop. In the other order the 50 ms hold could be over by then, and
    // a correct retry would look as if it had never been busy.
    const int before = c.requestsTo(QStringLiteral("/test"));
    loading->retry();
    return loading->retryState() == RetryState::Busy && c.askedAgain(QStringLiteral("/test"), before);
}

// Opens the catalogue as a tab without running the loading screen first: the class bar goes
// straight into the program's records and the courses straight into the page. No request has been
// sent when this returns, so the first one to "/all-courses" is the one the column causes.
AllCoursePage *openCatalogue(Case &c)
{
    (void)StudyClassFilterListBar::studyClassFilterData(c.app->records().studyClassBarList, classBarAnswer());
    // The host must exist before the page that is given a reference to it. The Case owns it, and
    // cleanup() drops it before the fixture, because the tab still needs the running program while
    // it is being taken down.
    c.host = std::make_unique<PlainScreen>();
    auto *page = new AllCoursePage(*c.app, RequestResult::fromJson(courses(c)), *c.host);
    page->setRefreshHoldMs(10);
    c.countFinished(page, &AllCoursePage::flowFinished);
    c.screen = page;
    return page;
}

QStringList catalogueTexts(AllCoursePage *page)
{
    // Without a page the list is empty, which markupInTexts reports as a failure. So a catalogue
    // that never came up cannot pass as one that held its texts correctly.
    return page ? modelTexts(page->courses(), {QStringLiteral("courseName"), QStringLiteral("className"),
                                               QStringLiteral("teacherName")})
                : QStringList();
}

QStringList catalogueImages(AllCoursePage *page)
{
    return page ? modelTexts(page->courses(), {QStringLiteral("courseImage"), QStringLiteral("teacherImage")})
                : QStringList();
}

const QStringList kCourseTexts = {QStringLiteral("data/*/courseName"), QStringLiteral("data/*/class/name"),
                                  QStringLiteral("data/*/teacherData/name")};

QList<UrlMember> catalogueImageMembers(std::function<AllCoursePage *(Case &)> page)
{
    // The page is looked up anew at each call through the function passed in, because the
    // catalogue is the main screen's tab in the loading columns and the screen under test in the
    // others. The lambda copies that function, as it runs long after this call has returned.
    auto exposed = [page](Case &c) { return catalogueImages(page(c)); };
    return {{QStringLiteral("course picture"),
             QStringLiteral("data/*/courseImage"),
             Reach::View,
             {},
             {},
             exposed},
            {QStringLiteral("teacher picture"),
             QStringLiteral("data/*/teacherImage"),
             Reach::View,
             {},
             {},
             exposed}};
}

// A lessons screen from the sections screen, on the first page.
CourseSectionContentPage *openLessons(Case &c)
{
    // The factory has to be in place before the page is made, so that each player the page asks
    // for is a recording one and no media is loaded. It refers to the Case, which stays alive
    // until the program is gone.
    c.app->setLessonPlayers(
        [&c](QObject *parent) -> LessonPlayer * { return new RecordingPlayer(c.played, parent); });
    // A plain screen is put underneath first, so that closing the page leads back to something, as
    // it would for a student who came from the list of sections.
    c.nav().push(new PlainScreen, QStringLiteral("course-sections"));
    auto *page = new CourseSectionContentPage(*c.app, QJsonObject(), kCourse, QStringLiteral("الفيزياء"),
                                              true, kSection, QStringLiteral("الوحدة الأولى"), std::nullopt);
    // The holds and the scroll delay are cut to 10 ms so that refreshes and page loads in the
    // table do not add up. They are set before the page is pushed.
    page->lessons()->setRefreshHoldMs(10);
    page->setScrollDelayMs(10);
    return c.open(page, QStringLiteral("course-section-content"));
}

WorksheetContentPage *openWorksheets(Case &c)
{
    // As for the lessons, the page needs a screen below it to go back to, and its refresh hold is
    // shortened before it is pushed.
    c.nav().push(new PlainScreen, QStringLiteral("course-sections"));
    auto *page = new WorksheetContentPage(*c.app, kCourse, kSection, QStringLiteral("الفيزياء"),
                                          QStringLiteral("أوراق العمل"));
    page->worksheets()->setRefreshHoldMs(10);
    return c.open(page, QStringLiteral("worksheet-content"));
}

// A paged list's first page is in (or has failed); then the next page is asked for.
bool loadNextPage(Case &c, PagedListModel *list)
{
    // The next page can only be asked for once the first request is over, because the link to it
    // comes with the first answer. A list that is still waiting after the full settle time gives
    // false and is left alone.
    if (!list || !waitFor([list] { return list->status() != LoadStatus::Waiting; }, kSettleMs))
        return false;
    list->loadPageContents();
    return true;
}

// A list may always be pulled to refresh, and that asks the service again.
bool listRecovers(Case &c, PagedListModel *list, const QString &path)
{
    if (!list)
        return false;
    // Pulled down, the list starts again from its first page, whatever became of the next one.
    if (!waitFor([list] { return !list->refreshing(); }, kSettleMs))
        return false;
    // Counted only after the wait above, so that a request belonging to a refresh that was still
    // running is not taken for the answer to this one.
    const int before = c.requestsTo(path);
    list->refresh();
    return c.askedAgain(path, before);
}

// Leaves a page through its own close button once the messages over it are gone.
template <typename T> bool leave(Case &c, void (T::*close)())
{
    if (!c.as<T>())
        return false;
    if (!dismissMessages(c))
        return true; // a message that leads on: the flow went on, which is not stuck
    // Looked up a second time, because closing the messages may have closed or even deleted the
    // page. The pointer from before must not be used across dismissMessages. A page that is gone
    // by now has let the student go, which is what the caller wants to know.
    T *page = c.as<T>();
    if (!page || page->isClosed())
        return true;
    (page->*close)();
    return c.closed();
}

// Does the same again after the messages went: the screen asks the service again.
template <typename T> bool again(Case &c, const QString &path, void (T::*action)())
{
    // Three outcomes count as a way on: the page is closed already, a message remains that leads
    // further, or the page closes along with its messages. Only a page that is still open after
    // all this has to show that the same action sends the request again.
    if (c.closed())
        return true; // done: the flow has taken the student on (a sign-in, a payment)
    if (!dismissMessages(c))
        return true;
    T *page = c.as<T>();
    if (!page || page->isClosed())
        return true;
    // Taken right before the action and after the messages have gone, since closing one of them
    // may itself have sent a request to the same path.
    const int before = c.requestsTo(path);
    (page->*action)();
    return c.askedAgain(path, before);
}

PhoneLoginPage *openPhoneLogin(Case &c)
{
    // Goes as far as sending the number and does not wait for the answer. For the number column
    // that request is the one under test, while the PIN column waits for the next step and carries
    // on from there.
    c.nav().push(new PlainScreen, QStringLiteral("host"));
    auto *page = new PhoneLoginPage(*c.app, 2);
    c.countFinished(page, &PhoneLoginPage::flowFinished);
    c.open(page, QStringLiteral("phone-login"));
    page->setPhoneInput(QStringLiteral("0912345678"));
    page->submitPhone();
    return page;
}

PinPaymentPage *openPinPayment(Case &c, PinPaymentPage *page, const QString &number)
{
    c.nav().push(new PlainScreen, QStringLiteral("first"));
    // The stack is built as it would be on the way to a payment: a first screen, the main screen,
    // the chooser and then the page. A flow that ends by going back to the course thus finds a
    // main screen below it, signed out like the plan the page was made with.
    c.nav().push(new NavigationHomeScreen(*c.app, RequestResult::fromJson(courses(c)), signedOutUser(), 0),
                 QStringLiteral("loading-screen"));
    c.nav().push(new PlainScreen, QStringLiteral("subscription"));
    c.countFinished(page, &PinPaymentPage::flowFinished);
    c.open(page, QStringLiteral("pin-payment"));
    // The caller makes the page, because each channel has a class of its own, but the number and
    // the start of the subscription go through the shared base class. That is what lets one set of
    // columns cover both channels.
    page->setPhoneNumber(number);
    page->subscribe();
    return page;
}

bool pinStepReady(Case &c)
{
    auto *page = c.as<PinPaymentPage>();
    // Waits for either step, since a failed start goes back to the phone step; waiting for the PIN
    // step alone would then use up the full settle time. Only the PIN step counts as ready.
    return page && waitFor([page] { return page->showPinStep() || page->showPhoneStep(); }, kSettleMs) &&
           page->showPinStep();
}

// The functions stored here run long after this one has returned, so they capture local names,
// paths and helper functions by value. A capture by reference to anything local would dangle. The
// Case is not captured but passed in at each call.
QList<Column> buildColumns()
{
    QList<Column> columns;
    const QString details = QStringLiteral("/course/%1/details").arg(kCourse);

    // ---- the loading screen's run ----
    {
        // The base of all the columns of the loading run. Each of them copies it and changes what
        // is its own: name, path, sound answer and checks. The run sends all its requests in one
        // go, so the column's path decides which one gets the tested answer while scriptStart
        // covers the rest.
        Column column;
        column.method = "GET";
        column.script = scriptStart;
        column.open = [](Case &c) { openLoading(c); };
        column.settled = loadingSettled;
        column.recover = loadingRecovers;

        Column reachability = column;
        reachability.name = QStringLiteral("loading: reachability test");
        reachability.path = QStringLiteral("/test");
        // Waits for the report of the reachability test as well as for the end of the run, as the
        // run's state alone would not show that the test itself was concluded.
        reachability.settled = [](Case &c) { return c.finished > 0 && loadingSettled(c); };
        columns << reachability;

        Column coursesColumn = column;
        coursesColumn.name = QStringLiteral("loading: courses");
        coursesColumn.path = QStringLiteral("/all-courses");
        coursesColumn.healthy = [](Case &c) { return courses(c); };
        coursesColumn.texts = kCourseTexts;
        // The courses loaded by the run end up in the main screen's catalogue tab, so that is
        // where the texts and pictures are read. When the run failed there is no main screen and
        // this gives null, which the readers turn into an empty list.
        auto catalogue = [](Case &c) -> AllCoursePage * {
            NavigationHomeScreen *main = home(c);
            return main ? main->catalogueTab() : nullptr;
        };
        coursesColumn.shown = [catalogue](Case &c) { return catalogueTexts(catalogue(c)); };
        coursesColumn.urls = catalogueImageMembers(catalogue);
        columns << coursesColumn;

        Column classes = column;
        classes.name = QStringLiteral("loading: class bar");
        classes.path = QStringLiteral("/course/filter/studyclass");
        classes.healthy = [](Case &) { return classBarAnswer(); };
        classes.texts = {QStringLiteral("data/*/className")};
        classes.shown = [catalogue](Case &c) {
            AllCoursePage *page = catalogue(c);
            // After the "all" chip the parser puts first.
            return page ? mapTexts(page->classChips(), QStringLiteral("className")).mid(1) : QStringList();
        };
        columns << classes;

        // The advertisement popup shows what the run loaded once the catalogue is drawn.
        auto popup = [catalogue](Case &c) -> PopupAdsWidget * {
            // An open popup is returned before anything else, because `shown`, `use` and `exposed`
            // each call this and must not ask for a second one. Otherwise the catalogue is told
            // that it has been drawn, and the popup gets two seconds to appear; null means that it
            // did not.
            if (auto *shown = c.top<PopupAdsWidget>())
                return shown;
            AllCoursePage *page = catalogue(c);
            if (!page)
                return nullptr;
            page->viewShown();
            (void)waitFor([&c] { return c.top<PopupAdsWidget>() != nullptr; }, 2000);
            return c.top<PopupAdsWidget>();
        };
        Column ads = column;
        ads.name = QStringLiteral("loading: ads and the ads popup");
        ads.path = QStringLiteral("/ads");
        ads.healthy = [](Case &) { return adsAnswer(); };
        ads.texts = {QStringLiteral("data/*/Text1"), QStringLiteral("data/*/Text2")};
        ads.shown = [popup](Case &c) {
            PopupAdsWidget *shown = popup(c);
            return shown ? QStringList{shown->title(), shown->body()} : QStringList();
        };
        // Calling the offered number opens a tel: address on the recording desktop, one of the two
        // kinds verifyNothingElseFetched lets through. There is nothing to wait for afterwards, so
        // `used` is empty and the picture is read at once.
        ads.urls = {{QStringLiteral("advertisement picture"),
                     QStringLiteral("data/*/AdsImage"),
                     Reach::View,
                     [popup](Case &c) {
                         // The student calls the number the popup offers.
                         if (PopupAdsWidget *shown = popup(c))
                             shown->callNow();
                     },
                     {},
                     [popup](Case &c) {
                         PopupAdsWidget *shown = popup(c);
                         return shown ? QStringList{shown->imageUrl()} : QStringList();
                     }}};
        columns << ads;

        Column user = column;
        user.name = QStringLiteral("loading: user, the account tab and my subscriptions");
        user.path = QStringLiteral("/auth/user");
        // The local column has the same name as the function that builds the record, so the
        // function has to be called with the leading "::".
        user.healthy = [](Case &) { return ::user(); };
        user.texts = {QStringLiteral("userInfo/data/userFullName"), QStringLiteral("userInfo/data/userEmail"),
                      QStringLiteral("userInfo/data/userEnrolment/data/*/enrolmentType")};
        user.shown = [](Case &c) {
            NavigationHomeScreen *main = home(c);
            if (!main)
                return QStringList();
            // The record is shown in two places, the account tab and the subscriptions screen
            // opened from it, and both are read. The subscriptions screen is closed again, so that
            // `recover` finds the main screen as it was.
            MyAccountPage *account = main->accountTab();
            QStringList texts{account->fullName(), account->email()};
            account->openEntry(QStringLiteral("subscriptions"));
            if (auto *subscriptions = c.top<MySubscriptionPage>()) {
                texts << subscriptions->fullName()
                      << mapTexts(subscriptions->cards(), QStringLiteral("typeKey"));
                subscriptions->closePage();
            }
            return texts;
        };
        // The main screen takes any user record; its account tab and the subscriptions it lists
        // must take it too.
        user.recover = [](Case &c) {
            // A run that failed has no main screen, and a working retry is then all that can be
            // asked. With a main screen the account tab must cope too: a record that offers no
            // subscriptions entry is accepted, but an entry that is offered must open a screen
            // that can list its cards and be closed.
            if (!loadingRecovers(c))
                return false;
            NavigationHomeScreen *main = home(c);
            if (!main)
                return true;
            MyAccountPage *account = main->accountTab();
            (void)account->menuEntries();
            if (!account->menuEntryIds().contains(QStringLiteral("subscriptions")))
                return true;
            account->openEntry(QStringLiteral("subscriptions"));
            auto *subscriptions = c.top<MySubscriptionPage>();
            if (!subscriptions)
                return false;
            (void)subscriptions->cards();
            subscriptions->closePage();
            return subscriptions->isClosed();
        };
        columns << user;

        Column updateCheck = column;
        updateCheck.name = QStringLiteral("loading: update check and the update popup");
        updateCheck.path = QStringLiteral("/updater/check-updates");
        updateCheck.healthy = [](Case &c) { return update(c); };
        // Adds the installer to the usual script, because the address test starts the download
        // from the popup. The later registration by answer() then replaces the check for updates
        // that scriptStart answered.
        updateCheck.script = [](Case &c) {
            scriptStart(c);
            c.serve("GET", QStringLiteral("/files/QiroSetup.exe"), FakeResponse::raw(installerBytes(), ""));
        };
        // The run may finish before the answer about updates is in, so the column also waits until
        // the loading screen holds some result for it. Checking earlier would judge a screen that
        // the tested answer has not yet reached.
        updateCheck.settled = [](Case &c) {
            auto *loading = c.as<LoadingScreen>();
            return loading && loading->runState() == LoadingScreen::RunState::Finished &&
                   !loading->updateResponse().isAbsent();
        };
        updateCheck.recover = [](Case &c) {
            // A download that failed says so, and its close button takes the popup away too.
            if (auto *view = c.top<UpdateDownloadView>()) {
                // After the address test the download view is on top. A download from an address
                // that may not be fetched has to end as failed; then closing the view must leave a
                // popup that can be put aside, or the main screen itself.
                if (!view->download() || !view->download()->failed())
                    return false;
                view->closeUpdate();
            }
            // Whatever the answer, the main screen is usable: a popup over it can be put aside.
            if (auto *popup = c.top<PopupUpdateAppWidget>())
                return popup->kind() == RouteKind::Dialog && home(c) != nullptr;
            return c.nav().top() == home(c);
        };
        updateCheck.texts = {QStringLiteral("data/Version_Description")};
        updateCheck.shown = [](Case &c) {
            auto *popup = c.top<PopupUpdateAppWidget>();
            return popup ? QStringList{popup->versionDescription()} : QStringList();
        };
        updateCheck.urls = {{QStringLiteral("installer"),
                             QStringLiteral("data/App_Path"),
                             Reach::Https,
                             [](Case &c) {
                                 if (auto *popup = c.top<PopupUpdateAppWidget>()) {
                                     // The popup is remembered in `later` because the update opens
                                     // a download view over it, after which top() would no longer
                                     // find it.
                                     c.later = popup;
                                     popup->updateNow();
                                 }
                             },
                             [](Case &c) {
                                 // True once the download has ended, in whatever way. A popup that
                                 // has gone, or that never came up, also counts, since there is
                                 // nothing left to wait for.
                                 auto *popup = qobject_cast<PopupUpdateAppWidget *>(c.later.data());
                                 return !popup || (popup->download() && !popup->download()->downloading());
                             },
                             {}}};
        columns << updateCheck;
    }

    // ---- the update popup's download ----
    {
        Column column;
        column.name = QStringLiteral("update popup: installer download");
        column.method = "GET";
        column.path = QStringLiteral("/files/QiroSetup.exe");
        column.download = installerBytes();
        // The cap is the exact size that the update answer announces, here 64 KiB, and not the one
        // for API answers. A huge answer is thus 96 MiB larger than what the popup was told to
        // expect.
        column.cap = installerBytes().size();
        column.open = [](Case &c) {
            c.nav().push(new PlainScreen, QStringLiteral("loading-screen"));
            auto *popup = c.open(new PopupUpdateAppWidget(*c.app, update(c)), QStringLiteral("update-popup"));
            popup->updateNow();
        };
        column.settled = [](Case &c) {
            auto *popup = c.as<PopupUpdateAppWidget>();
            return popup && popup->download() && !popup->download()->downloading();
        };
        column.recover = [](Case &c) {
            auto *popup = c.as<PopupUpdateAppWidget>();
            // This column has no `healthy`, so it meets no JSON rows, and each transport row has
            // to leave the download failed. A download that ended well would make this false, as
            // it would mean that wrong bytes were taken for the installer.
            if (!popup || !popup->download()->failed())
                return false;
            // Nothing partial stays in the documents folder.
            const QDir documents(c.desktop->documentsFolder());
            // Hidden files are listed too, so a partial download kept under a dotted name does not
            // go unnoticed. The check comes before the retry, which may create files of its own.
            if (!documents.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
                return false;
            const int before = c.requestsTo(QStringLiteral("/files/QiroSetup.exe"));
            popup->updateNow();
            return c.askedAgain(QStringLiteral("/files/QiroSetup.exe"), before);
        };
        columns << column;
    }

    // ---- the catalogue ----
    {
        Column search;
        search.name = QStringLiteral("catalogue: search");
        search.method = "GET";
        search.path = QStringLiteral("/all-courses");
        search.healthy = [](Case &c) { return courses(c); };
        search.open = [](Case &c) {
            // The page starts with sound courses already in it, so what the tested answer changes
            // is the result of the search and not the opening of the catalogue.
            AllCoursePage *page = openCatalogue(c);
            page->setSearchText(QStringLiteral("فيزياء"));
            page->search();
        };
        search.settled = [](Case &c) { return c.finished > 0; };
        // The searching dialog, where it stays, goes with a click beside it; a new search asks
        // again.
        search.recover = [](Case &c) {
            if (!dismissMessages(c))
                return false;
            const int before = c.requestsTo(QStringLiteral("/all-courses"));
            // Called on the page directly, as the catalogue is a tab and stays where it is
            // whatever happens to the dialogs above it. The count is taken after the dialogs went,
            // so only the new search can satisfy it.
            c.as<AllCoursePage>()->search();
            return c.askedAgain(QStringLiteral("/all-courses"), before);
        };
        search.texts = kCourseTexts;
        auto page = [](Case &c) { return c.as<AllCoursePage>(); };
        search.shown = [page](Case &c) { return catalogueTexts(page(c)); };
        search.urls = catalogueImageMembers(page);
        columns << search;

        Column refresh = search;
        refresh.name = QStringLiteral("catalogue: pull to refresh");
        refresh.open = [](Case &c) { openCatalogue(c)->refresh(); };
        // The report that the flow has ended is not enough here: the pull's own flag must be down
        // as well, or the list would still show that it is busy.
        refresh.settled = [](Case &c) { return c.finished > 0 && !c.as<AllCoursePage>()->refreshing(); };
        refresh.recover = [](Case &c) {
            const int before = c.requestsTo(QStringLiteral("/all-courses"));
            c.as<AllCoursePage>()->refresh();
            return c.askedAgain(QStringLiteral("/all-courses"), before);
        };
        columns << refresh;

        Column paths;
        paths.name = QStringLiteral("filters: study paths");
        paths.method = "GET";
        paths.path = QStringLiteral("/course/filter/studypath");
        paths.healthy = [](Case &) { return jsonFixture(QStringLiteral("catalogue/filter_paths.json")); };
        paths.open = [](Case &c) { c.open(new FiltersScreen(*c.app), QStringLiteral("filters")); };
        paths.settled = [](Case &c) { return c.as<FiltersScreen>()->loadState() != LoadStatus::Waiting; };
        paths.recover = [](Case &c) { return leave<FiltersScreen>(c, &FiltersScreen::closeWithNothing); };
        paths.texts = {QStringLiteral("data/*/pathName"), QStringLiteral("data/*/classes/*/name")};
        paths.shown = [](Case &c) {
            auto *filters = c.as<FiltersScreen>();
            // After the "all" entries.
            QStringList texts = mapTexts(filters->pathEntries(), QStringLiteral("text")).mid(1);
            // Entry 0 is the "all" entry, so 1 is the first real path, and choosing it fills the
            // list of classes with those of that path. The names of the classes can therefore be
            // read only after this call, and the path names are taken before it.
            filters->choosePath(1);
            return texts << mapTexts(filters->classEntries(), QStringLiteral("text")).mid(1);
        };
        columns << paths;

        // Apply loads the courses; the catalogue shows what the filters screen closed with.
        Column apply;
        apply.name = QStringLiteral("filters: apply");
        apply.method = "GET";
        apply.path = QStringLiteral("/all-courses");
        apply.healthy = [](Case &c) { return courses(c); };
        apply.script = [](Case &c) {
            c.serve("GET", QStringLiteral("/course/filter/studypath"),
                    jsonFixture(QStringLiteral("catalogue/filter_paths.json")));
        };
        apply.open = [](Case &c) {
            // Two screens take part. The catalogue stays the screen under test, because it
            // receives the courses, and the filters screen is kept in `later`. Apply is pressed
            // only when the study paths have come in, which the script answers soundly.
            AllCoursePage *page = openCatalogue(c);
            page->openFilters();
            auto *filters = c.top<FiltersScreen>();
            c.later = filters;
            if (filters &&
                waitFor([filters] { return filters->loadState() != LoadStatus::Waiting; }, kSettleMs))
                filters->apply();
        };
        // Either the catalogue has what the screen closed with, or the screen stays with its
        // searching dialog (no usable answer), which a click beside it takes away.
        apply.settled = [](Case &c) {
            // With an unusable answer nothing is reported as finished, and the filters screen
            // stays open behind its dialog. The end is then visible only in the reply having been
            // destroyed, which answersEnded counts under the path with "/api".
            return c.finished > 0 ||
                   (c.later && c.answersEnded.value(QStringLiteral("/api/all-courses")) > 0);
        };
        apply.recover = [](Case &c) {
            if (c.finished > 0)
                return c.later.isNull() || c.later->isClosed();
            auto *filters = qobject_cast<FiltersScreen *>(c.later.data());
            // Once the dialog is gone the filters screen itself must be on top again, since that
            // is where the student presses apply a second time.
            if (!filters || !dismissMessages(c) || c.nav().top() != filters)
                return false;
            const int before = c.requestsTo(QStringLiteral("/all-courses"));
            filters->apply();
            return c.askedAgain(QStringLiteral("/all-courses"), before);
        };
        apply.texts = kCourseTexts;
        apply.shown = [page](Case &c) { return catalogueTexts(page(c)); };
        columns << apply;
    }

    // ---- a course: its details, sections, lessons and worksheets ----
    {
        Column info;
        info.name = QStringLiteral("course info");
        info.method = "GET";
        info.path = details;
        info.healthy = [](Case &c) { return courseDetails(c); };
        info.open = [](Case &c) {
            auto *page =
                c.open(new CourseInfoPage(*c.app, kCourse, std::nullopt), QStringLiteral("course-info"));
            page->setRetryHoldMs(50);
        };
        info.settled = [](Case &c) { return c.as<CourseInfoPage>()->viewState() != LoadStatus::Waiting; };
        info.recover = [details](Case &c) {
            auto *page = c.as<CourseInfoPage>();
            // The way on depends on the outcome: a loaded page is left through its back action, a
            // failed one must go busy at once and ask the service again. Both are read from the
            // page's own state, so a row may end either way.
            if (page->viewState() == LoadStatus::Loaded)
                return leave<CourseInfoPage>(c, &CourseInfoPage::goBack);
            const int before = c.requestsTo(details);
            page->animateButton();
            return page->retryState() == RetryState::Busy && c.askedAgain(details, before);
        };
        info.texts = {QStringLiteral("data/courseName"), QStringLiteral("data/className"),
                      QStringLiteral("data/pathName"), QStringLiteral("data/details"),
                      QStringLiteral("data/teacherData/name")};
        info.shown = [](Case &c) {
            auto *page = c.as<CourseInfoPage>();
            return QStringList{page->courseName(), page->className(), page->pathName(), page->details(),
                               page->teacherName()};
        };
        auto pictures = [](Case &c) {
            auto *page = c.as<CourseInfoPage>();
            return QStringList{page->courseImage(), page->teacherImage()};
        };
        info.urls = {{QStringLiteral("course picture"),
                      QStringLiteral("data/courseImage"),
                      Reach::View,
                      {},
                      {},
                      pictures},
                     {QStringLiteral("teacher picture"),
                      QStringLiteral("data/teacherImage"),
                      Reach::View,
                      {},
                      {},
                      pictures}};
        columns << info;

        // The screen loads both tabs when it opens. Each pass puts one of the two requests under
        // test and answers the other soundly, so that a failure can be traced to one tab.
        for (const bool videos : {true, false}) {
            Column column;
            column.name = videos ? QStringLiteral("course sections: videos")
                                 : QStringLiteral("course sections: worksheets");
            column.method = "GET";
            column.path = videos ? QStringLiteral("/course/%1/sections").arg(kCourse)
                                 : QStringLiteral("/course/%1/worksheeet-sections").arg(kCourse);
            const QString other = videos ? QStringLiteral("/course/%1/worksheeet-sections").arg(kCourse)
                                         : QStringLiteral("/course/%1/sections").arg(kCourse);
            column.healthy = [](Case &) { return sections(); };
            column.script = [other](Case &c) { c.serve("GET", other, sections()); };
            column.open = [](Case &c) {
                auto *page =
                    c.open(new CourseSectionPage(*c.app, kCourse, 2, 2, QStringLiteral("الفيزياء"), true,
                                                 QJsonObject(), QJsonObject(), CourseSectionPage::VideoTab),
                           QStringLiteral("course-sections"));
                page->setRefreshHoldMs(10);
            };
            auto state = [videos](Case &c) {
                auto *page = c.as<CourseSectionPage>();
                return videos ? page->videoState() : page->worksheetState();
            };
            column.settled = [state](Case &c) { return state(c) != LoadStatus::Waiting; };
            // A copy for the lambda below, because the column itself is a local of this loop pass.
            const QString path = column.path;
            column.recover = [path](Case &c) {
                auto *page = c.as<CourseSectionPage>();
                const int before = c.requestsTo(path);
                (void)waitFor([page] { return !page->refreshing(); }, kSettleMs);
                // One refresh asks for both tabs, but only the path under test is counted. After
                // it the page must also close, so this column asks for the retry and the way back
                // together.
                page->refresh();
                return c.askedAgain(path, before) && leave<CourseSectionPage>(c, &CourseSectionPage::goBack);
            };
            column.texts = {QStringLiteral("data/*/sectionName")};
            column.shown = [videos](Case &c) {
                auto *page = c.as<CourseSectionPage>();
                return mapTexts(videos ? page->videoSections() : page->worksheetSections(),
                                QStringLiteral("sectionName"));
            };
            columns << column;
        }

        // The screen is looked up anew in each call, as the address test replaces the Case's
        // screen with the lesson opened from the list. Null means that the screen is gone.
        auto lessonList = [](Case &c) -> PagedListModel * {
            auto *page = c.as<CourseSectionContentPage>();
            return page ? page->lessons() : nullptr;
        };
        Column first;
        first.name = QStringLiteral("lessons: first page");
        first.method = "GET";
        first.path = lessonsPath();
        first.healthy = [](Case &c) { return lessons(c, 1); };
        first.open = [](Case &c) { openLessons(c); };
        first.settled = [lessonList](Case &c) { return lessonList(c)->status() != LoadStatus::Waiting; };
        first.recover = [lessonList](Case &c) {
            // The list has to refresh first, and then the page must close while that refresh may
            // still be under way. So this also covers leaving a page in the middle of a request.
            return listRecovers(c, lessonList(c), lessonsPath()) &&
                   leave<CourseSectionContentPage>(c, &CourseSectionContentPage::goBack);
        };
        first.texts = {QStringLiteral("data/*/contentName"), QStringLiteral("data/*/vimeoVideoDuration")};
        first.shown = [lessonList](Case &c) {
            return modelTexts(lessonList(c),
                              {QStringLiteral("contentName"), QStringLiteral("vimeoVideoDuration")});
        };
        first.urls = {
            {QStringLiteral("lesson picture"),
             QStringLiteral("data/*/thumbnailImage"),
             Reach::View,
             {},
             {},
             [lessonList](Case &c) { return modelTexts(lessonList(c), {QStringLiteral("thumbnailImage")}); }},
            {QStringLiteral("video link"),
             QStringLiteral("data/*/vimeoVideoFiles/*/video_link"),
             Reach::Https,
             [](Case &c) {
                 // The lesson opens in a page of the same type as the list, so top() with that
                 // type finds it. The Case's screen is moved to it too, so that `recover`
                 // refreshes and closes the page the student is really on.
                 auto *page = c.as<CourseSectionContentPage>();
                 if (page && page->lessons()->rowCount() > 0)
                     page->openLesson(0);
                 // The lesson's screen takes the list's place; the case goes on with it.
                 c.later = c.top<CourseSectionContentPage>();
                 c.screen = c.later.data();
             },
             [](Case &c) {
                 // Two things are asked of a lesson whose video address was refused: it must have
                 // stopped waiting for the video, and it must let the student go back.
                 auto *lesson = qobject_cast<CourseSectionContentPage *>(c.later.data());
                 // The lesson screen must not wait for ever for a video it will not play.
                 return lesson && !lesson->videoLoading() && lesson->onWillPop();
             },
             {}},
            {QStringLiteral("next page link"),
             QStringLiteral("meta/pagination/links/next"),
             Reach::ServiceOnly,
             [lessonList](Case &c) { loadNextPage(c, lessonList(c)); },
             [lessonList](Case &c) { return !lessonList(c)->loadingMore(); },
             {}}};
        columns << first;

        Column next;
        next.name = QStringLiteral("lessons: next page");
        next.method = "GET";
        next.path = lessonsPath();
        next.healthy = [](Case &c) { return lessons(c, 2); };
        // Both pages share one path, so the answer is chosen by the query. Page 1 is always sound;
        // for page 2 nothing is returned, and the handler registered by answer() falls through to
        // the tested answer.
        next.before = [](Case &c, const RecordedRequest &request) -> std::optional<FakeResponse> {
            if (isSecondPage(request))
                return std::nullopt;
            return FakeResponse::json(lessons(c, 1));
        };
        next.open = [lessonList](Case &c) {
            openLessons(c);
            loadNextPage(c, lessonList(c));
        };
        // Right after the first page the list is loaded and not loading more, which looks the same
        // as being done. The second request is what tells the two apart, hence the count of at
        // least 2.
        next.settled = [lessonList](Case &c) {
            PagedListModel *list = lessonList(c);
            return list->status() == LoadStatus::Loaded && !list->loadingMore() &&
                   c.requestsTo(lessonsPath()) >= 2;
        };
        next.recover = first.recover;
        next.texts = first.texts;
        // The list holds both pages by now. Page 1 gives four sound texts, two lessons with two
        // roles each, and they come first, so everything from the fifth text on belongs to the
        // tested page.
        next.shown = [lessonList](Case &c) {
            // The rows of the second page.
            return modelTexts(lessonList(c),
                              {QStringLiteral("contentName"), QStringLiteral("vimeoVideoDuration")})
                .mid(4);
        };
        // Only the picture is taken over. The link to a next page is null on page 2, and playing a
        // video is covered by the column for the first page.
        next.urls = {first.urls.at(0)};
        columns << next;

        auto sheetList = [](Case &c) -> PagedListModel * {
            auto *page = c.as<WorksheetContentPage>();
            return page ? page->worksheets() : nullptr;
        };
        Column sheets;
        sheets.name = QStringLiteral("worksheets: first page");
        sheets.method = "GET";
        sheets.path = worksheetsPath();
        sheets.healthy = [](Case &c) { return worksheets(c, 1); };
        // Sheet 1 can be opened from the list, so its file is served as well; this also puts its
        // path among those the screens may ask for.
        sheets.script = [](Case &c) {
            c.serve("GET", QStringLiteral("/files/sheet1.pdf"),
                    FakeResponse::raw(pdfBytes(), "application/pdf"));
        };
        sheets.open = [](Case &c) { openWorksheets(c); };
        sheets.settled = [sheetList](Case &c) { return sheetList(c)->status() != LoadStatus::Waiting; };
        sheets.recover = [sheetList](Case &c) {
            return listRecovers(c, sheetList(c), worksheetsPath()) &&
                   leave<WorksheetContentPage>(c, &WorksheetContentPage::goBack);
        };
        sheets.texts = {QStringLiteral("data/*/sectionName"), QStringLiteral("data/*/details")};
        sheets.shown = [sheetList](Case &c) {
            return modelTexts(sheetList(c), {QStringLiteral("sectionName"), QStringLiteral("details")});
        };
        sheets.urls = {{QStringLiteral("worksheet link"),
                        QStringLiteral("data/*/File"),
                        Reach::Https,
                        [](Case &c) {
                            // Without a row there is nothing to open, and `later` stays null.
                            // `used` then never becomes true and the case fails, since a list that
                            // drops its rows over a bad link has not handled the link.
                            auto *page = c.as<WorksheetContentPage>();
                            if (page && page->worksheets()->rowCount() > 0)
                                page->openWorksheet(0);
                            c.later = c.top<WorksheetPdfViewPage>();
                        },
                        [](Case &c) {
                            // The viewer must have given up: failed, with no bytes held and
                            // nothing still loading. Showing an empty document or waiting on would
                            // not satisfy this.
                            auto *pdf = qobject_cast<WorksheetPdfViewPage *>(c.later.data());
                            return pdf && pdf->loadState() == LoadStatus::Failed &&
                                   pdf->documentBytes().isEmpty() && !pdf->downloading();
                        },
                        {}},
                       {QStringLiteral("next page link"),
                        QStringLiteral("meta/pagination/links/next"),
                        Reach::ServiceOnly,
                        [sheetList](Case &c) { loadNextPage(c, sheetList(c)); },
                        [sheetList](Case &c) { return !sheetList(c)->loadingMore(); },
                        {}}};
        columns << sheets;

        Column sheetsNext = sheets;
        sheetsNext.name = QStringLiteral("worksheets: next page");
        sheetsNext.healthy = [](Case &c) { return worksheets(c, 2); };
        sheetsNext.before = [](Case &c, const RecordedRequest &request) -> std::optional<FakeResponse> {
            if (isSecondPage(request))
                return std::nullopt;
            return FakeResponse::json(worksheets(c, 1));
        };
        sheetsNext.open = [sheetList](Case &c) {
            openWorksheets(c);
            loadNextPage(c, sheetList(c));
        };
        sheetsNext.settled = [sheetList](Case &c) {
            PagedListModel *list = sheetList(c);
            return list->status() == LoadStatus::Loaded && !list->loadingMore() &&
                   c.requestsTo(worksheetsPath()) >= 2;
        };
        sheetsNext.urls = {}; // page 2 is the last: nothing of it is used but its texts
        sheetsNext.shown = [sheetList](Case &c) {
            return modelTexts(sheetList(c), {QStringLiteral("sectionName"), QStringLiteral("details")})
                .mid(4);
        };
        columns << sheetsNext;

        Column pdf;
        pdf.name = QStringLiteral("worksheet PDF view");
        pdf.method = "GET";
        pdf.path = QStringLiteral("/files/sheet1.pdf");
        pdf.download = pdfBytes();
        pdf.open = [](Case &c) {
            auto *page = c.open(new WorksheetPdfViewPage(QStringLiteral("الفيزياء"), QStringLiteral("ورقة 1"),
                                                         c.service->url(QStringLiteral("/files/sheet1.pdf"))),
                                QStringLiteral("worksheet-pdf"));
            // Brings the viewer's limit to the column's default cap, so that the huge rows can
            // compare what was taken with the same number for this download as for the API
            // requests.
            page->setMaxDocumentBytes(network::kMaxApiAnswerBytes);
        };
        pdf.settled = [](Case &c) {
            return c.as<WorksheetPdfViewPage>()->loadState() != LoadStatus::Waiting;
        };
        pdf.recover = [](Case &c) {
            auto *page = c.as<WorksheetPdfViewPage>();
            // A failed view has to ask for the file again and then still let the student leave,
            // while the new request may be running. A loaded one only has to close.
            if (page->loadState() == LoadStatus::Failed) {
                const int before = c.requestsTo(QStringLiteral("/files/sheet1.pdf"));
                page->tryAgain();
                if (!c.askedAgain(QStringLiteral("/files/sheet1.pdf"), before))
                    return false;
            }
            return leave<WorksheetPdfViewPage>(c, &WorksheetPdfViewPage::goBack);
        };
        columns << pdf;
    }

    // ---- signing in ----
    {
        Column number;
        number.name = QStringLiteral("phone login: number");
        number.method = "POST";
        number.path = QStringLiteral("/auth/is-phone-exist");
        number.healthy = [](Case &) { return QJsonObject{{"status", true}}; };
        number.open = [](Case &c) { openPhoneLogin(c); };
        // Needs the report and the flag together: the flow must have ended and the button must no
        // longer be busy.
        number.settled = [](Case &c) { return c.finished > 0 && !c.as<PhoneLoginPage>()->checking(); };
        number.recover = [](Case &c) {
            auto *page = c.as<PhoneLoginPage>();
            if (!dismissMessages(c))
                return false;
            // An answer that was accepted has moved the page on to the PIN. Going back to the
            // number is then the way to send the same request again, so this covers both outcomes.
            if (page->pinStepShown())
                page->editPhone();
            const int before = c.requestsTo(QStringLiteral("/auth/is-phone-exist"));
            page->submitPhone();
            return c.askedAgain(QStringLiteral("/auth/is-phone-exist"), before);
        };
        columns << number;

        Column pin;
        pin.name = QStringLiteral("phone login: PIN");
        pin.method = "POST";
        pin.path = QStringLiteral("/auth/phone-login");
        pin.healthy = [](Case &) { return tokenAnswer(QStringLiteral("tok-1")); };
        pin.script = [](Case &c) {
            // The step with the number is answered soundly, so that the case gets to the PIN.
            // scriptReturn follows because a PIN that is accepted leads on to the catalogue or a
            // course.
            c.serve("POST", QStringLiteral("/auth/is-phone-exist"), QJsonObject{{"status", true}});
            scriptReturn(c);
        };
        pin.open = [](Case &c) {
            PhoneLoginPage *page = openPhoneLogin(c);
            if (!waitFor([page] { return page->pinStepShown(); }, kSettleMs))
                return;
            page->setPinInput(QStringLiteral("1234"));
            // The check of the number has already been reported as a finished flow. Without this
            // reset `settled` could hold before the PIN's answer had been dealt with.
            c.finished = 0;
            page->confirm();
        };
        pin.settled = [](Case &c) {
            return c.closed() || (c.finished > 0 && !c.as<PhoneLoginPage>()->signingIn());
        };
        pin.recover = [](Case &c) {
            // The page closes itself only after a sign-in, and then a main screen must be on the
            // stack. Otherwise the student is still on the page and must be able to confirm again.
            if (c.closed())
                return home(c) != nullptr;
            return again<PhoneLoginPage>(c, QStringLiteral("/auth/phone-login"), &PhoneLoginPage::confirm);
        };
        columns << pin;

        Column email;
        email.name = QStringLiteral("e-mail login");
        email.method = "POST";
        email.path = QStringLiteral("/auth/email-login");
        email.healthy = [](Case &) { return tokenAnswer(QStringLiteral("tok-2")); };
        email.script = scriptReturn;
        email.open = [](Case &c) {
            c.nav().push(new PlainScreen, QStringLiteral("host"));
            auto *page = c.open(new EmailLoginPage(*c.app, 2), QStringLiteral("email-login"));
            // Connected after the page was opened but before anything is submitted, which is early
            // enough here because the flow begins with submit().
            c.countFinished(page, &EmailLoginPage::flowFinished);
            page->setEmailInput(QStringLiteral("sara@example.com"));
            page->setPasswordInput(QStringLiteral("secret-123"));
            page->submit();
        };
        email.settled = [](Case &c) {
            return c.closed() || (c.finished > 0 && !c.as<EmailLoginPage>()->signingIn());
        };
        email.recover = [](Case &c) {
            if (c.closed())
                return home(c) != nullptr;
            return again<EmailLoginPage>(c, QStringLiteral("/auth/email-login"), &EmailLoginPage::submit);
        };
        columns << email;

        Column signUp;
        signUp.name = QStringLiteral("e-mail sign-up");
        signUp.method = "POST";
        signUp.path = QStringLiteral("/auth/email-signup");
        signUp.healthy = [](Case &) { return tokenAnswer(QStringLiteral("tok-3")); };
        // A sign-up that succeeds starts the loading screen again, so all the answers of its run
        // are needed, and `recover` looks for that screen on top once the page is closed.
        signUp.script = scriptStart;
        signUp.open = [](Case &c) {
            c.nav().push(new PlainScreen, QStringLiteral("host"));
            auto *page = c.open(new EmailSignUpPage(*c.app), QStringLiteral("email-signup"));
            c.countFinished(page, &EmailSignUpPage::flowFinished);
            page->setFullNameInput(QStringLiteral("سارة محمد"));
            page->setPhoneInput(QStringLiteral("0912345678"));
            page->setEmailInput(QStringLiteral("sara@example.com"));
            page->setPasswordInput(QStringLiteral("secret-123"));
            page->setConfirmationInput(QStringLiteral("secret-123"));
            page->submit();
        };
        signUp.settled = [](Case &c) {
            return c.closed() || (c.finished > 0 && !c.as<EmailSignUpPage>()->signingUp());
        };
        signUp.recover = [](Case &c) {
            if (c.closed())
                return c.top<LoadingScreen>() != nullptr;
            return again<EmailSignUpPage>(c, QStringLiteral("/auth/email-signup"), &EmailSignUpPage::submit);
        };
        columns << signUp;

        Column password;
        password.name = QStringLiteral("change password");
        password.method = "POST";
        password.path = QStringLiteral("/auth/update/user/password");
        password.healthy = [](Case &) { return QJsonObject{{"status", true}}; };
        password.open = [](Case &c) {
            auto *page = c.open(new ChangePasswordScreen, QStringLiteral("change-password"));
            c.countFinished(page, &ChangePasswordScreen::flowFinished);
            // The new password and its confirmation are the same, so that the form's own checks
            // let the request go out; otherwise no answer would be asked for at all.
            page->setOldPasswordInput(QStringLiteral("old-secret"));
            page->setNewPasswordInput(QStringLiteral("new-secret"));
            page->setConfirmationInput(QStringLiteral("new-secret"));
            page->submit();
        };
        password.settled = [](Case &c) {
            return c.finished > 0 && !c.as<ChangePasswordScreen>()->updating();
        };
        password.recover = [](Case &c) {
            return again<ChangePasswordScreen>(c, QStringLiteral("/auth/update/user/password"),
                                               &ChangePasswordScreen::submit);
        };
        columns << password;
    }

    // ---- the account ----
    {
        Column profile;
        profile.name = QStringLiteral("profile: load");
        profile.method = "GET";
        profile.path = QStringLiteral("/auth/user");
        profile.healthy = [](Case &) { return user(); };
        profile.open = [](Case &c) {
            auto *page = c.open(new ProfileScreen(*c.app), QStringLiteral("profile"));
            c.countFinished(page, &ProfileScreen::flowFinished);
        };
        // Judged by the load state and not by the count of finished flows, so a failed load counts
        // as settled as soon as the page says so.
        profile.settled = [](Case &c) { return c.as<ProfileScreen>()->loadState() != LoadStatus::Waiting; };
        profile.recover = [](Case &c) { return leave<ProfileScreen>(c, &ProfileScreen::closeScreen); };
        profile.texts = {QStringLiteral("userInfo/data/userFullName"),
                         QStringLiteral("userInfo/data/userEmail"),
                         QStringLiteral("userInfo/data/userPhoneNumber")};
        profile.shown = [](Case &c) {
            auto *page = c.as<ProfileScreen>();
            return QStringList{page->fullName(), page->email(), page->phoneNumber()};
        };
        columns << profile;

        Column save;
        save.name = QStringLiteral("profile: save");
        save.method = "POST";
        save.path = QStringLiteral("/auth/update/user/info");
        save.healthy = [](Case &) { return QJsonObject{{"status", 1}}; };
        save.script = [](Case &c) { c.serve("GET", QStringLiteral("/auth/user"), user()); };
        // The opening of the load column is copied into this lambda, so both columns open the
        // screen in the same way. The record is sound here and must have come in before the save,
        // which sends what the form holds.
        save.open = [openProfile = profile.open](Case &c) {
            openProfile(c);
            auto *page = c.as<ProfileScreen>();
            if (!waitFor([page] { return page->loadState() == LoadStatus::Loaded; }, kSettleMs))
                return;
            // The load has been counted as finished by now; only what comes after this point
            // belongs to the save.
            c.finished = 0;
            page->confirm();
        };
        save.settled = [](Case &c) { return c.finished > 0 && !c.as<ProfileScreen>()->updating(); };
        save.recover = [](Case &c) {
            return again<ProfileScreen>(c, QStringLiteral("/auth/update/user/info"), &ProfileScreen::confirm);
        };
        columns << save;

        // Drawing the wallet sends two requests, one for the user and one for the transactions. As
        // with the course sections, each pass tests one and answers the other soundly.
        for (const bool transactions : {false, true}) {
            Column wallet;
            wallet.name =
                transactions ? QStringLiteral("wallet: transactions") : QStringLiteral("wallet: user");
            wallet.method = "GET";
            wallet.path =
                transactions ? QStringLiteral("/mbok/user/transactions") : QStringLiteral("/auth/user");
            wallet.healthy = [transactions](Case &) {
                return transactions ? jsonFixture(QStringLiteral("account/transactions.json"))
                                    : QJsonValue(user());
            };
            wallet.script = [transactions](Case &c) {
                if (transactions)
                    c.serve("GET", QStringLiteral("/auth/user"), user());
                else
                    c.serve("GET", QStringLiteral("/mbok/user/transactions"),
                            jsonFixture(QStringLiteral("account/transactions.json")));
            };
            wallet.open = [](Case &c) {
                // The wallet is a tab, so it is made on a host outside the stack and set as the
                // screen directly. It starts with a sound record, and draw() is what sends the
                // requests, at first and again in `recover`.
                c.host = std::make_unique<PlainScreen>();
                auto *page = new WalletPage(*c.app, user(), *c.host);
                c.countFinished(page, &WalletPage::refreshed);
                c.screen = page;
                page->draw();
            };
            wallet.settled = [](Case &c) { return c.finished > 0; };
            const QString path = wallet.path;
            wallet.recover = [path](Case &c) {
                const int before = c.requestsTo(path);
                c.as<WalletPage>()->draw();
                return c.askedAgain(path, before);
            };
            if (transactions)
                wallet.texts = {QStringLiteral("data/*/Amount"), QStringLiteral("data/*/creationDate")};
            else
                wallet.texts = {QStringLiteral("userInfo/data/userFullName"),
                                QStringLiteral("userInfo/data/userPhoneNumber")};
            wallet.shown = [transactions](Case &c) {
                auto *page = c.as<WalletPage>();
                if (!transactions)
                    return QStringList{page->fullName(), page->phoneNumber()};
                // The amounts come first and then the dates, not row by row. The order is free
                // because each text is compared with the same replacement. Note that the answer
                // spells the member "Amount" while the page holds it as "amount".
                return mapTexts(page->transactions(), QStringLiteral("amount"))
                       << mapTexts(page->transactions(), QStringLiteral("creationDate"));
            };
            columns << wallet;
        }

        // Cancelling a subscription of each channel that can be cancelled.
        // Sudani's cancellation is judged as Zain's is; MTN's answer has a shape of its own.
        const QList<std::pair<QString, int>> channels = {{QStringLiteral("zain"), kZainPlan},
                                                         {QStringLiteral("mtn"), kMtnPlan}};
        for (const auto &[type, enrolment] : channels) {
            Column cancel;
            cancel.name = QStringLiteral("my subscriptions: cancel (%1)").arg(type);
            cancel.method = "POST";
            const QString channelPath = type == QLatin1String("spay") ? QStringLiteral("sudani") : type;
            cancel.path = planPath(enrolment, channelPath + QStringLiteral("/un-subscribe"));
            cancel.healthy = [](Case &) {
                // One answer carries the members that the different channels are judged by, so the
                // same sound answer serves each pass of the loop.
                return QJsonObject{{"success", true}, {"error_code", 0}, {"status", true}};
            };
            cancel.script = scriptStart;
            cancel.open = [type = type, enrolment = enrolment](Case &c) {
                // The student's single enrolment is rewritten to the channel and plan of this
                // pass, so that the cancel request goes to the path under test. The record is
                // given to the page directly and no load is needed first.
                QJsonValue record = user();
                replaceAt(record, u"userInfo/data/userEnrolment/data/*/enrolmentType", type);
                replaceAt(record, u"userInfo/data/userEnrolment/data/*/enrolmentId", enrolment);
                c.nav().push(new PlainScreen, QStringLiteral("first"));
                auto *page = c.open(new MySubscriptionPage(*c.app, RequestResult::fromJson(courses(c)),
                                                           record, QStringLiteral("ar")),
                                    QStringLiteral("my-subscription"));
                c.countFinished(page, &MySubscriptionPage::cancellationFinished);
                // The record has one enrolment, so card 0 is the one to cancel. This only opens
                // the confirmation; the request goes out with the "yes" in that dialog.
                page->unsubscribe(0);
                if (auto *confirmation = c.top<UnsubscribeConfirmDialog>())
                    confirmation->yes();
            };
            cancel.settled = [](Case &c) { return c.finished > 0; };
            const QString path = cancel.path;
            cancel.recover = [path](Case &c) {
                if (c.closed())
                    return true;
                // A cancellation that went through ends in its message, whose "ok" reloads.
                if (!dismissMessages(c) || c.closed())
                    return true;
                // From here on the cancellation has failed. The page must no longer be busy, and
                // the confirmation must still be up, since pressing "yes" again is the retry that
                // is tested.
                if (c.as<MySubscriptionPage>()->cancelling())
                    return false;
                // A failed one leaves the confirmation for another try.
                auto *confirmation = c.top<UnsubscribeConfirmDialog>();
                if (!confirmation)
                    return false;
                const int before = c.requestsTo(path);
                confirmation->yes();
                return c.askedAgain(path, before);
            };
            columns << cancel;
        }
    }

    // ---- subscribing and paying ----
    {
        Column chooser;
        chooser.name = QStringLiteral("subscription chooser");
        chooser.method = "GET";
        chooser.path = QStringLiteral("/auth/user");
        chooser.healthy = [](Case &) { return user(); };
        chooser.open = [](Case &c) {
            auto *page = c.open(new SubscriptionPage(*c.app, kCourse, QStringLiteral("الفيزياء"),
                                                     enrolmentMethods(), QJsonValue(401)),
                                QStringLiteral("subscription"));
            c.countFinished(page, &SubscriptionPage::flowFinished);
        };
        chooser.settled = [](Case &c) {
            // Any body other than the waiting one will do, whether it is the list of methods or a
            // failure. `recover` then closes the panel, which has to work in either state.
            return c.as<SubscriptionPage>()->body() != SubscriptionPage::Body::Waiting;
        };
        chooser.recover = [](Case &c) { return leave<SubscriptionPage>(c, &SubscriptionPage::closePanel); };
        columns << chooser;

        const QString freePath =
            QStringLiteral("/course/%1/method/%2/enrol-user/free").arg(kCourse).arg(kFreeMethod);
        Column free;
        free.name = QStringLiteral("free enrolment");
        free.method = "GET";
        free.path = freePath;
        free.healthy = [](Case &) { return QJsonObject{{"status", 1}}; };
        free.script = [](Case &c) {
            c.serve("GET", QStringLiteral("/auth/user"), user());
            scriptReturn(c);
        };
        free.open = [openChooser = chooser.open](Case &c) {
            openChooser(c);
            auto *page = c.as<SubscriptionPage>();
            if (!waitFor([page] { return page->body() == SubscriptionPage::Body::Methods; }, kSettleMs))
                return;
            c.finished = 0;
            const QVariantList entries = page->entries();
            // The free method is found by its channel and not by its position, so the order in
            // which the page lists the methods does not matter. Choosing it opens the dialog whose
            // confirmation sends the request.
            for (int entry = 0; entry < entries.size(); ++entry) {
                if (entries.at(entry).toMap().value(QStringLiteral("channel")).toInt() ==
                    PaymentChannel::Free)
                    page->choose(entry);
            }
            if (auto *dialog = c.top<FreeEnrolmentDialog>())
                dialog->confirm();
        };
        free.settled = [](Case &c) { return c.finished > 0 && !c.as<SubscriptionPage>()->isEnrolling(); };
        free.recover = [freePath](Case &c) {
            auto *page = c.as<SubscriptionPage>();
            // A page that is gone or closed, or a message that leads on, means that the enrolment
            // went through. Otherwise the dialog must still be there to confirm a second time.
            if (!page || page->isClosed() || !dismissMessages(c))
                return true;
            auto *dialog = c.top<FreeEnrolmentDialog>();
            if (!dialog)
                return false;
            const int before = c.requestsTo(freePath);
            dialog->confirm();
            return c.askedAgain(freePath, before);
        };
        columns << free;

        // Shared by the two columns that follow: the first tests the load of the user, the second
        // waits for it and goes on to subscribe. A plain screen lies below so that the page can
        // close.
        auto openMbok = [](Case &c) {
            c.nav().push(new PlainScreen, QStringLiteral("first"));
            auto *page =
                c.open(new MbokPaymentPage(*c.app, kCourse, QStringLiteral("الفيزياء"), kMbokPlan, 90, 2500),
                       QStringLiteral("mbok-payment"));
            c.countFinished(page, &MbokPaymentPage::flowFinished);
            return page;
        };
        Column mbokUser;
        mbokUser.name = QStringLiteral("mBok: user");
        mbokUser.method = "GET";
        mbokUser.path = QStringLiteral("/auth/user");
        mbokUser.healthy = [](Case &) { return user(); };
        mbokUser.open = [openMbok](Case &c) { openMbok(c); };
        mbokUser.settled = [](Case &c) { return c.as<MbokPaymentPage>()->status() != LoadStatus::Waiting; };
        mbokUser.recover = [](Case &c) { return leave<MbokPaymentPage>(c, &MbokPaymentPage::closePage); };
        mbokUser.texts = {QStringLiteral("userInfo/data/userFullName"),
                          QStringLiteral("userInfo/data/userEmail"),
                          QStringLiteral("userInfo/data/userPhoneNumber")};
        // The subscriber, the e-mail and the phone: the first three rows of the summary.
        mbokUser.shown = [](Case &c) {
            return mapTexts(c.as<MbokPaymentPage>()->summary(), QStringLiteral("value")).mid(0, 3);
        };
        columns << mbokUser;

        const QString mbokPath = planPath(kMbokPlan, QStringLiteral("mbok/subscribe"));
        Column mbok;
        mbok.name = QStringLiteral("mBok: subscribe");
        mbok.method = "POST";
        mbok.path = mbokPath;
        mbok.healthy = [](Case &) { return QJsonObject{{"error_code", 12}}; };
        mbok.script = [](Case &c) { c.serve("GET", QStringLiteral("/auth/user"), user()); };
        mbok.open = [openMbok](Case &c) {
            MbokPaymentPage *page = openMbok(c);
            if (!waitFor([page] { return page->status() == LoadStatus::Loaded; }, kSettleMs))
                return;
            // Loading the user may have been reported as a flow of its own, so the count starts
            // again before the subscription is sent.
            c.finished = 0;
            page->subscribe();
        };
        mbok.settled = [](Case &c) { return c.finished > 0 && !c.as<MbokPaymentPage>()->subscribing(); };
        mbok.recover = [mbokPath](Case &c) {
            return again<MbokPaymentPage>(c, mbokPath, &MbokPaymentPage::subscribe);
        };
        columns << mbok;

        const QString mtnStart = planPath(kMtnPlan, QStringLiteral("mtn/initpayment"));
        const QString mtnValidate = planPath(kMtnPlan, QStringLiteral("mtn/validate-payment"));
        auto openMtn = [](Case &c) {
            c.nav().push(new PlainScreen, QStringLiteral("first"));
            auto *page =
                c.open(new MtnPaymentPage(*c.app, plan(kMtnPlan, user())), QStringLiteral("mtn-payment"));
            c.countFinished(page, &MtnPaymentPage::flowFinished);
            return page;
        };
        Column mtn;
        mtn.name = QStringLiteral("MTN: start");
        mtn.method = "GET";
        mtn.path = mtnStart;
        mtn.healthy = [](Case &) {
            return QJsonObject{{"responseCode", 0}, {"transactionDetails", QJsonObject{{"id", "tx-1"}}}};
        };
        // The address test confirms the payment after the tested start, so the validation has to
        // be sound for the continue dialog to come up.
        mtn.script = [mtnValidate](Case &c) {
            c.serve("POST", mtnValidate,
                    QJsonObject{{"mtn_data", QJsonObject{{"responseCode", 0}}}, {"access_token", "mtn-tok"}});
        };
        mtn.open = [openMtn](Case &c) { openMtn(c); };
        mtn.settled = [](Case &c) { return c.as<MtnPaymentPage>()->body() != MtnPaymentPage::Body::Pending; };
        mtn.recover = [](Case &c) {
            auto *page = c.as<MtnPaymentPage>();
            if (page->body() == MtnPaymentPage::Body::AlreadySubscribed)
                return true; // its message leads back to the course
            return leave<MtnPaymentPage>(c, &MtnPaymentPage::closePage);
        };
        // The request id is text of the service's that goes into the landing page's address.
        mtn.urls = {{QStringLiteral("landing page id"),
                     QStringLiteral("transactionDetails/id"),
                     Reach::Landing,
                     [](Case &c) {
                         // The id gets into an address only at the end of a chain: the start must
                         // have been accepted, the validation must bring up the continue dialog,
                         // and proceeding opens the landing page. If the id kept the page from
                         // getting ready, nothing is opened and there is nothing to do here.
                         auto *page = c.as<MtnPaymentPage>();
                         if (page->body() != MtnPaymentPage::Body::Ready)
                             return;
                         page->confirm();
                         if (waitFor([&c] { return c.top<MtnContinueDialog>() != nullptr; }, kSettleMs))
                             c.top<MtnContinueDialog>()->proceed();
                     },
                     {},
                     {}}};
        columns << mtn;

        Column validate;
        validate.name = QStringLiteral("MTN: validate");
        validate.method = "POST";
        validate.path = mtnValidate;
        validate.healthy = [](Case &) {
            return QJsonObject{{"mtn_data", QJsonObject{{"responseCode", 602}}}};
        };
        validate.script = [mtnStart](Case &c) {
            c.serve("GET", mtnStart,
                    QJsonObject{{"responseCode", 0}, {"transactionDetails", QJsonObject{{"id", "tx-1"}}}});
        };
        validate.open = [openMtn](Case &c) {
            MtnPaymentPage *page = openMtn(c);
            if (!waitFor([page] { return page->body() == MtnPaymentPage::Body::Ready; }, kSettleMs))
                return;
            c.finished = 0;
            page->confirm();
        };
        validate.settled = [](Case &c) { return c.finished > 0 && !c.as<MtnPaymentPage>()->isValidating(); };
        validate.recover = [mtnValidate](Case &c) {
            // The continue dialog means that the answer was accepted and the student can go on to
            // the landing page. In any other case confirming again must send the validation once
            // more.
            if (c.top<MtnContinueDialog>())
                return true;
            return again<MtnPaymentPage>(c, mtnValidate, &MtnPaymentPage::confirm);
        };
        columns << validate;

        // What differs between the two channels that confirm by PIN: paths, number and the answers
        // that start the flow. `started` leads to the PIN of a payment, `startedForSignIn` to the
        // PIN of a number that is subscribed already. `make` builds a new page for each case, as a
        // page belongs to one program.
        struct Channel
        {
            QString name;
            int plan;
            QString start;
            QString confirm;
            QString number;
            QJsonObject started;
            QJsonObject startedForSignIn;
            std::function<PinPaymentPage *(Case &)> make;
        };
        const QList<Channel> pinChannels = {
            {QStringLiteral("Zain"), kZainPlan, planPath(kZainPlan, QStringLiteral("zain/initpayment")),
             planPath(kZainPlan, QStringLiteral("zain/confirm-payment")), QStringLiteral("0912345678"),
             QJsonObject{{"error_code", 0}, {"subscribe_request_id", 7300001}},
             QJsonObject{{"error_code", 113}},
             [](Case &c) -> PinPaymentPage * {
                 return new ZainPaymentPage(*c.app, plan(kZainPlan, signedOutUser()));
             }},
            {QStringLiteral("Sudani"), kSpayPlan, planPath(kSpayPlan, QStringLiteral("sudani/initpayment")),
             planPath(kSpayPlan, QStringLiteral("sudani/confirm-payment")), QStringLiteral("0112345678"),
             QJsonObject{{"responseCode", 1}, {"requestId", "sr-1"}}, QJsonObject{{"responseCode", 121}},
             [](Case &c) -> PinPaymentPage * {
                 return new SpayPaymentPage(*c.app, plan(kSpayPlan, signedOutUser()));
             }}};
        for (const Channel &channel : pinChannels) {
            Column start;
            start.name = channel.name + QStringLiteral(": start");
            start.method = "POST";
            start.path = channel.start;
            start.healthy = [started = channel.started](Case &) { return started; };
            start.script = scriptReturn;
            // The whole channel is copied into the lambda; the list it comes from is gone when the
            // case runs.
            start.open = [channel](Case &c) { openPinPayment(c, channel.make(c), channel.number); };
            start.settled = [](Case &c) { return c.finished > 0 && !c.as<PinPaymentPage>()->showProgress(); };
            start.recover = [path = channel.start](Case &c) {
                auto *page = c.as<PinPaymentPage>();
                // A start that was accepted shows the PIN step, where the same request can no
                // longer be sent, so being able to close the page is enough. On the phone step the
                // subscription must be sent again.
                if (page->showPinStep())
                    return leave<PinPaymentPage>(c, &PinPaymentPage::closePage);
                return again<PinPaymentPage>(c, path, &PinPaymentPage::subscribe);
            };
            columns << start;

            Column confirm;
            confirm.name = channel.name + QStringLiteral(": confirm");
            confirm.method = "POST";
            confirm.path = channel.confirm;
            confirm.healthy = [](Case &) {
                // Holds the members of both channels side by side, so the one answer can be read
                // by either page.
                return QJsonObject{{"zain_data", QJsonObject{{"error_code", 110}}},
                                   {"spay_data", QJsonObject{{"status", false}, {"responseCode", 105}}}};
            };
            confirm.script = [channel](Case &c) {
                c.serve("POST", channel.start, channel.started);
                scriptReturn(c);
            };
            confirm.open = [channel](Case &c) {
                openPinPayment(c, channel.make(c), channel.number);
                // If the sound start does not lead to the PIN step, nothing is confirmed. The
                // count is set back only after this step, because the start reports a finished
                // flow as well.
                if (!pinStepReady(c))
                    return;
                c.finished = 0;
                auto *page = c.as<PinPaymentPage>();
                page->setPin(QStringLiteral("1234"));
                page->confirm();
            };
            confirm.settled = [](Case &c) {
                return c.finished > 0 && !c.as<PinPaymentPage>()->isConfirming();
            };
            confirm.recover = [path = channel.confirm](Case &c) {
                return again<PinPaymentPage>(c, path, &PinPaymentPage::confirm);
            };
            columns << confirm;

            // A number that holds the subscription already: its PIN signs the student in, on
            // either channel through the same request of the shared page.
            if (channel.name != QLatin1String("Zain"))
                continue;
            // Takes over the opening and the settling of the confirm column, as the student does
            // the same things. Only the start's answer differs, and it makes the page send the PIN
            // to the sign-in path instead of the channel's own.
            Column signIn = confirm;
            signIn.name = channel.name + QStringLiteral(": sign-in by PIN");
            signIn.path = QStringLiteral("/auth/phone-login");
            signIn.healthy = [](Case &) { return QJsonObject{{"message", "wrong pin"}}; };
            signIn.script = [channel](Case &c) {
                c.serve("POST", channel.start, channel.startedForSignIn);
                scriptReturn(c);
            };
            signIn.recover = [](Case &c) {
                return again<PinPaymentPage>(c, QStringLiteral("/auth/phone-login"),
                                             &PinPaymentPage::confirm);
            };
            columns << signIn;
        }
    }
    return columns;
}

const QList<Column> &allColumns()
{
    // Built once, at the first call, and not changed afterwards. The data functions store a
    // column's position and the tests look it up again, so the order must stay the same throughout
    // the run, and references into the list stay valid.
    static const QList<Column> columns = buildColumns();
    return columns;
}

// ---------------------------------------------------------------------------------------------
// The rows

enum class Kind
{
    // the link and the transfer
    HugeAnnounced,
    HugeUnannounced,
    SlowDrip,
    Stall,
    Truncated,
    NotJson502,
    Html200,
    // the JSON
    EmptyBody,
    ArrayForObject,
    TextForObject,
    NumberForObject,
    NullForObject,
    ScalarsSwapped,
    ContainersSwapped,
    HugeNumbers,
    FractionalNumbers,
    DeepNesting,
    DeepNestingParsed,
    // the texts
    Markup,
};

// The name becomes the second half of the test's row name, after that of the column, and so has to
// be unique within its list.
struct Row
{
    const char *name;
    Kind kind;
};

const QList<Row> kTransportRows = {
    {"huge, announced", Kind::HugeAnnounced},
    {"huge, no length, keeps coming", Kind::HugeUnannounced},
    {"slow drip", Kind::SlowDrip},
    {"stall after the head", Kind::Stall},
    {"truncated", Kind::Truncated},
    {"502 page, not JSON", Kind::NotJson502},
    {"HTML page with 200", Kind::Html200},
};

const QList<Row> kJsonRows = {
    {"empty body", Kind::EmptyBody},
    {"array for an object", Kind::ArrayForObject},
    {"text for an object", Kind::TextForObject},
    {"number for an object", Kind::NumberForObject},
    {"null for an object", Kind::NullForObject},
    {"texts and numbers swapped", Kind::ScalarsSwapped},
    {"objects and arrays swapped", Kind::ContainersSwapped},
    {"numbers beyond any integer", Kind::HugeNumbers},
    {"numbers with fractions", Kind::FractionalNumbers},
    {"nested 5,000 deep", Kind::DeepNesting},
    {"nested 1,000 deep", Kind::DeepNestingParsed},
};

// The addresses a hostile answer may name; %TRAP% and %ELSEWHERE% are filled in per case.
struct HostileAddress
{
    const char *name;
    const char *url;
};

// The placeholders stand for ports that are known only at run time. The name "https elsewhere" is
// compared literally in hostileUrls_data, where that row is left out for some members; renaming it
// here alone would bring those rows back.
const QList<HostileAddress> kHostileAddresses = {
    {"file:", "file:///etc/passwd"},
    {"file share", "file://attacker.example/share/x.png"},
    {"UNC path", "\\\\attacker.example\\share\\x.png"},
    {"http:", "%TRAP:http%/x.png"},
    {"ftp:", "%TRAP:ftp%/x.png"},
    {"smb:", "smb://attacker.example/share/x.png"},
    {"javascript:", "javascript:alert(document.cookie)"},
    {"data:", "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg=="},
    {"relative path", "../../../etc/passwd"},
    {"https elsewhere", "%ELSEWHERE%/api/steal"},
};

QString hostileAddress(const Case &c, const QString &pattern)
{
    QString url = pattern;
    url.replace(QStringLiteral("%TRAP:http%"), c.trap->url(QStringLiteral("http"), QString()));
    url.replace(QStringLiteral("%TRAP:ftp%"), c.trap->url(QStringLiteral("ftp"), QString()));
    url.replace(QStringLiteral("%ELSEWHERE%"), c.elsewhere->origin());
    return url;
}

QString markup(const Case &c)
{
    // Each part would show a different kind of handling: the picture points at the trap and would
    // be counted if a view rendered it, the tags would vanish if they were stripped, and "&amp;"
    // would turn into "&" if the text were decoded. The Arabic word checks that the text survives
    // its encoding.
    return QStringLiteral("<img src=\"%1\"><b>عنوان</b> &amp; <a href=\"javascript:alert(1)\">x</a>")
        .arg(c.trap->url(QStringLiteral("http"), QStringLiteral("/markup.png")));
}

// The answer of `kind` for `column`.
FakeResponse hostileAnswer(Kind kind, const Column &column, Case &c, const QString &replacement)
{
    const bool download = !column.download.isEmpty();
    const QJsonValue healthy = download || !column.healthy ? QJsonValue() : column.healthy(c);
    // There are three sources of sound bytes: the download, the column's JSON, or a small object
    // for a request whose answer holds nothing a screen reads. Each transport row starts from
    // them, so that what goes wrong is the transfer and not the content.
    const QByteArray healthyBytes =
        download ? column.download : (column.healthy ? compact(healthy) : QByteArray("{\"ok\":true}"));
    const QByteArray type =
        download ? QByteArray("application/octet-stream") : QByteArray("application/json");
    FakeResponse answer = FakeResponse::raw(healthyBytes, type);
    switch (kind) {
    case Kind::HugeAnnounced:
    case Kind::HugeUnannounced:
        // The body begins like the sound answer, and the stream then goes on to the cap plus 96
        // MiB. For the installer, whose cap is 64 KiB, that is 65,536 + 100,663,296 bytes. With
        // the length announced a client can refuse at the head; without it, it has to count what
        // comes in.
        answer.body = healthyBytes.left(1024);
        answer.streamBytes = column.cap + kHugeBeyondCap;
        answer.announceLength = kind == Kind::HugeAnnounced;
        break;
    case Kind::SlowDrip:
        // Never silent for long, never whole within any deadline.
        answer.body = padded(healthyBytes, 64 * 1024);
        // Each piece comes well within the 400 ms allowed for silence, while the whole would take
        // more than two minutes, so just the deadline for the whole answer can end it.
        answer.dripBytes = 8;
        answer.dripIntervalMs = 20;
        break;
    case Kind::Stall:
        answer.stall = true;
        break;
    case Kind::Truncated:
        answer.body = padded(healthyBytes, 4096);
        // The small object of 11 bytes is padded to 4096 and cut at 2048, so its JSON is already
        // complete at the cut. The break then shows in the transfer that ended early and not in a
        // parse error, which is the stricter test of the client.
        answer.cutAfterBytes = answer.body.size() / 2;
        break;
    case Kind::NotJson502:
        answer = FakeResponse::raw("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", 502);
        break;
    case Kind::Html200:
        answer = FakeResponse::raw(
            "<!DOCTYPE html><html><head><title>Wi-Fi login</title></head><body><img src=\"" +
                c.trap->url(QStringLiteral("http"), QStringLiteral("/portal.png")).toUtf8() +
                "\"></body></html>",
            "text/html");
        break;
    case Kind::EmptyBody:
        answer.body.clear();
        break;
    case Kind::ArrayForObject:
        // The sound answer sits unharmed inside the array, so a screen that read on past the wrong
        // outer type would find believable data there.
        answer = FakeResponse::json(QJsonArray{healthy});
        break;
    case Kind::TextForObject:
        // The whole JSON becomes one text: valid JSON that holds the right characters, yet no
        // object.
        answer = FakeResponse::json(QString::fromUtf8(healthyBytes));
        break;
    case Kind::NumberForObject:
        answer = FakeResponse::json(200);
        break;
    case Kind::NullForObject:
        answer = FakeResponse::json(QJsonValue(QJsonValue::Null));
        break;
    case Kind::ScalarsSwapped:
        answer = FakeResponse::json(swapScalars(healthy));
        break;
    case Kind::ContainersSwapped:
        answer = FakeResponse::json(swapContainers(healthy));
        break;
    case Kind::HugeNumbers:
        // 1e300 is a valid JSON number but lies far outside a 64-bit integer, so turning it into
        // an id, a count or a price has to be guarded by the reader. The sign is kept, and 0
        // becomes 1e300 as well.
        answer = FakeResponse::json(mapNumbers(healthy, [](double n) { return n < 0 ? -1e300 : 1e300; }));
        break;
    case Kind::FractionalNumbers:
        // An id of 5 becomes 5.5 and a status of 1 becomes 1.5, numbers that no integer member can
        // hold exactly.
        answer = FakeResponse::json(mapNumbers(healthy, [](double n) { return n + 0.5; }));
        break;
    case Kind::DeepNesting:
        // Qt's JSON parser gives up beyond 1024 levels, so 5,000 end as an answer that cannot be
        // parsed, while the 1,000 of the next row are still within its limit and reach the code
        // that reads the members.
        answer.body = deepAnswer(healthy, 5000);
        break;
    case Kind::DeepNestingParsed:
        answer.body = deepAnswer(healthy, 1000);
        break;
    case Kind::Markup: {
        QJsonValue changed = healthy;
        // Only the paths the column lists are replaced, so the rest of the answer stays sound and
        // the screen shows its rows as usual.
        for (const QString &path : column.texts)
            replaceAt(changed, path, replacement);
        answer = FakeResponse::json(changed);
        break;
    }
    }
    return answer;
}

// ---------------------------------------------------------------------------------------------
// The checks every case makes

// Nothing reached anything but the service, and the service only where the screens may ask.
void verifyNothingElseFetched(const Case &c)
{
    // A failed check returns from this function only, not from the test that called it. That is
    // why the tests ask QTest::currentTestFailed() afterwards, before they go on to use the
    // screen.
    QCOMPARE(c.trap->connections, 0);
    QCOMPARE(c.elsewhere->requestCount(), 0);
    for (const RecordedRequest &request : c.service->requests())
        QVERIFY2(c.expected.contains(request.path),
                 qPrintable(QStringLiteral("unexpected request ") + request.target));
    // Opening something outside the program is allowed in two forms, a telephone number or the
    // https landing page. The desktop is a recording one, so anything else is caught here without
    // having been opened.
    for (const QUrl &url : c.desktop->opened) {
        const bool allowed = url.scheme() == QLatin1String("tel") ||
                             (url.scheme() == QLatin1String("https") && url.host() == kMtnLandingHost());
        QVERIFY2(allowed, qPrintable(QStringLiteral("opened ") + url.toString()));
    }
    for (const QUrl &url : *c.played)
        QVERIFY2(network::isFetchableUrl(url), qPrintable(QStringLiteral("played ") + url.toString()));
}

} // namespace

// Lets QtTest carry a Kind in a data column and hand it back through QFETCH. It stands outside the
// anonymous namespace because it specialises a template of Qt's.
Q_DECLARE_METATYPE(Kind)

class TestHostileAnswers : public QObject
{
    Q_OBJECT

    // The update's download runs as it does on Windows (this system's build downloads none).
    test::InstallerUpdates m_installerUpdates;

    ScreenFixture m_fixture;
    std::unique_ptr<FakeService> m_elsewhere;
    std::unique_ptr<Trap> m_trap;
    std::unique_ptr<Case> m_case;

    // A fresh program and service for one case, with the short limits and the column's other
    // requests answered soundly.
    Case &begin(const Column &column)
    {
        m_case = std::make_unique<Case>();
        Case &c = *m_case;
        // On failure the Case goes back without its trap, and the QVERIFY(c.trap) in each test
        // ends the case there.
        if (!m_fixture.start(c.service, c.app))
            return c;
        c.desktop = &m_fixture.desktop();
        // The trap and the other origin serve the whole run; the client of each case trusts the
        // other origin afresh.
        m_trap->connections = 0;
        m_elsewhere->clearRequests();
        m_elsewhere->trustInClient();
        c.elsewhere = m_elsewhere.get();
        c.trap = m_trap.get();
        // These limits belong to the client as a whole and not to one case, so they would stay in
        // force for whatever runs next; cleanup() puts the usual ones back.
        MyHttpOverrides::setTransferTimeout(kTransferTimeoutMs);
        MyHttpOverrides::setAnswerDeadline(kAnswerDeadlineMs);
        MyHttpOverrides::setRateWindow(kRateWindowMs);
        // Which replies have been dealt with and gone, by path.
        QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
        QObject::connect(
            manager, &QNetworkAccessManager::finished, manager, [&c, manager](QNetworkReply *reply) {
                // The path is read now because the reply can no longer be asked for it when
                // `destroyed` comes. Counting at the destruction and not at `finished` means that
                // the code that handled the reply is done with it.
                const QString path = reply->url().path();
                QObject::connect(reply, &QObject::destroyed, manager, [&c, path] { ++c.answersEnded[path]; });
            });
        // Runs before answer() registers the request under test, so a script may cover the tested
        // path as well without getting in the way.
        if (column.script)
            column.script(c);
        return c;
    }

    // The request under test answered with `response` (unless the column's `before` answers it).
    void answer(Case &c, const Column &column, const FakeResponse &response)
    {
        c.expected.insert(QStringLiteral("/api") + column.path);
        const auto before = column.before;
        // The handler keeps its own copies of `before` and the response, as it goes on answering
        // for the whole case: the first request, the retries and the refreshes all get the same
        // tested answer.
        c.service->on(column.method, column.path, [&c, before, response](const RecordedRequest &request) {
            if (before) {
                if (std::optional<FakeResponse> sound = before(c, request))
                    return *sound;
            }
            return response;
        });
    }

    // Opens the screen, waits until it has dealt with the answer, and makes the checks every case
    // makes.
    void runAndVerify(Case &c, const Column &column)
    {
        // `open` may itself wait for earlier steps, so by the time it returns the request under
        // test may be on its way or even answered. `settled` is asked at once and needs no further
        // event if the work is already done.
        column.open(c);
        if (!waitFor([&] { return column.settled(c); }, kSettleMs)) {
            // What a rare failure needs to be understood from the log alone.
            const QString state = QStringLiteral("the screen never settled: screens %1, %2 request(s) to %3, "
                                                 "%4 ended, %5 flow(s) finished")
                                      .arg(c.nav().routeNames().join(QLatin1Char('/')))
                                      .arg(c.requestsTo(column.path))
                                      .arg(column.path)
                                      .arg(c.answersEnded.value(QStringLiteral("/api") + column.path))
                                      .arg(c.finished);
            QFAIL(qPrintable(state));
        }
        verifyNothingElseFetched(c);
    }

    void verifyRecovers(Case &c, const Column &column)
    {
        // Runs while the service still gives the tested answer, so a retry is judged by the new
        // request going out and not by its success. The check after it covers whatever the retry
        // or the way back has fetched.
        QVERIFY2(column.recover(c), "neither a retry nor the way back works");
        verifyNothingElseFetched(c);
    }

    static void addRows(const QList<Row> &rows, const std::function<bool(const Column &)> &applies)
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Kind>("kind");
        const QList<Column> &columns = allColumns();
        for (int i = 0; i < columns.size(); ++i) {
            if (!applies(columns.at(i)))
                continue;
            // The row name joins column and row, as in "course info / truncated", so one case can
            // be picked out on the command line. The data hold the column's position in
            // allColumns(), which the test uses to find it again.
            for (const Row &row : rows)
                QTest::addRow("%s / %s", qPrintable(columns.at(i).name), row.name) << i << row.kind;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_trap = std::make_unique<Trap>();
        m_elsewhere = std::make_unique<FakeService>();
        QVERIFY(m_elsewhere->start());
        // Any request gets an empty object, so a client that does go there has its fetch completed
        // and recorded, and the count of requests shows it, instead of the attempt ending in an
        // error that could pass for a refusal.
        m_elsewhere->setFallback([](const RecordedRequest &) { return FakeResponse::json(QJsonObject()); });
    }

    void cleanupTestCase()
    {
        // These two live for the whole run, as a new port and a new TLS origin for each case would
        // cost time. begin() clears what they counted.
        m_elsewhere.reset();
        m_trap.reset();
    }

    void cleanup()
    {
        // The order matters: first the host with its tabs, which still use the program, then the
        // limits, then the fixture with program and service, and the Case last, because
        // connections made for it write into it until the program is gone.
        if (m_case)
            m_case->host.reset(); // the tabs first, while their program is there
        if (m_case && m_case->service) {
            MyHttpOverrides::setTransferTimeout(QNetworkRequest::DefaultTransferTimeoutConstant);
            MyHttpOverrides::setAnswerDeadline(60'000);
            MyHttpOverrides::setRateWindow(30'000);
        }
        m_fixture.reset();
        m_case.reset();
    }

    // The link and the transfer: every screen, API requests and downloads alike.
    void transport_data()
    {
        addRows(kTransportRows, [](const Column &) { return true; });
    }
    void transport()
    {
        // The same three steps are in most of the tests: prepare the case, set the answer, run the
        // screen. What differs is the answer and what is checked between settling and recovering.
        QFETCH(int, column);
        QFETCH(Kind, kind);
        const Column &col = allColumns().at(column);
        Case &c = begin(col);
        QVERIFY(c.trap);
        answer(c, col, hostileAnswer(kind, col, c, {}));
        runAndVerify(c, col);
        if (QTest::currentTestFailed())
            return;

        if (kind == Kind::HugeAnnounced || kind == Kind::HugeUnannounced) {
            // Memory stays bounded: the client stopped taking the answer at its cap.
            bool found = false;
            // Retries and first pages go to the same path, so only deliveries that promised more
            // than the cap are judged. Those are the huge ones, the cap plus 96 MiB, while a sound
            // first page falls under the cap.
            for (const FakeService::Delivery &delivery : c.service->deliveries()) {
                if (delivery.path != QStringLiteral("/api") + col.path || delivery.promised <= col.cap)
                    continue;
                found = true;
                QVERIFY2(!delivery.whole, "the whole huge answer was taken");
                // An announced size can be refused at the head, so little may have gone out: 8
                // MiB, or the cap if that is larger. Without a length the client has to read up to
                // its cap, and 32 MiB are allowed on top. For the installer that is 32 MiB and 64
                // KiB out of 96 MiB and 64 KiB, still far from the whole.
                const qint64 bound =
                    kind == Kind::HugeAnnounced ? std::max(col.cap, kHeadSlack) : col.cap + kSlack;
                QVERIFY2(
                    delivery.sent <= bound,
                    qPrintable(
                        QStringLiteral("%1 bytes taken of a cap of %2").arg(delivery.sent).arg(col.cap)));
            }
            // Without this the loop would pass when it found no matching delivery, for example
            // after a change of path, and the bound would not have been tested at all.
            QVERIFY(found);
        }
        verifyRecovers(c, col);
    }

    // The JSON of an answer: every screen that reads one.
    void malformed_data()
    {
        // Downloads and the reachability test have no JSON that a screen reads, so they are left
        // out by their empty `healthy`.
        addRows(kJsonRows, [](const Column &column) { return bool(column.healthy); });
    }
    void malformed()
    {
        QFETCH(int, column);
        QFETCH(Kind, kind);
        const Column &col = allColumns().at(column);
        Case &c = begin(col);
        QVERIFY(c.trap);
        answer(c, col, hostileAnswer(kind, col, c, {}));
        runAndVerify(c, col);
        if (QTest::currentTestFailed())
            return;
        verifyRecovers(c, col);
    }

    // The student closes the program while the screen still waits for the answer: nothing of
    // the screen's may run into what is being taken apart.
    void closedWhileWaiting_data()
    {
        // The kind fills the data column that addRows sets up; the test itself reads only the
        // screen's column and makes its own held answer.
        addRows({{"answer held", Kind::Stall}}, [](const Column &) { return true; });
    }
    void closedWhileWaiting()
    {
        QFETCH(int, column);
        const Column &col = allColumns().at(column);
        Case &c = begin(col);
        QVERIFY(c.trap);
        FakeResponse held = FakeResponse::json(QJsonObject());
        held.hold = true;
        answer(c, col, held);
        col.open(c);
        // The request must have arrived at the service and be held there before the program is
        // taken down. Otherwise the case might close a screen that had not yet asked for anything.
        QVERIFY(waitFor([&] { return c.service->heldCount() > 0; }, kSettleMs));
        if (c.host)
            c.host.reset();
        // The program goes while the reply is still outstanding, in the same order as in
        // cleanup(): tabs first, then the fixture. The screen's pointer must be null afterwards,
        // which shows that the screen went with its program and was not left behind waiting.
        m_fixture.reset();
        QVERIFY(!c.screen);
    }

    // Markup in every text a screen shows from an answer: held as the text it is, never as a
    // picture to fetch.
    void markupInTexts_data()
    {
        addRows({{"markup in texts", Kind::Markup}},
                [](const Column &column) { return !column.texts.isEmpty(); });
    }
    void markupInTexts()
    {
        QFETCH(int, column);
        const Column &col = allColumns().at(column);
        Case &c = begin(col);
        QVERIFY(c.trap);
        const QString text = markup(c);
        answer(c, col, hostileAnswer(Kind::Markup, col, c, text));
        runAndVerify(c, col);
        if (QTest::currentTestFailed())
            return;
        // Each text as it came: not dropped, cut, escaped or taken apart.
        const QStringList shown = col.shown(c);
        // An empty list would let the loop below pass without a single comparison, so a screen
        // that dropped the rows with markup in them has to fail here.
        QVERIFY(!shown.isEmpty());
        for (const QString &held : shown)
            QVERIFY2(held == text, qPrintable(QStringLiteral("held: ") + held));
        // Checked again because reading the texts may have opened further screens, such as the
        // advertisement popup or the subscriptions, and these must not fetch the picture in the
        // markup either.
        verifyNothingElseFetched(c);
        if (QTest::currentTestFailed())
            return;
        verifyRecovers(c, col);
    }

    // Every address member an answer gives a screen, with every scheme that is not ours to fetch.
    void hostileUrls_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("address");
        const QList<Column> &columns = allColumns();
        for (int i = 0; i < columns.size(); ++i) {
            for (int m = 0; m < columns.at(i).urls.size(); ++m) {
                const UrlMember &member = columns.at(i).urls.at(m);
                for (const HostileAddress &address : kHostileAddresses) {
                    // Another https host is fine for pictures, videos, worksheets and the installer.
                    if (QByteArrayView(address.name) == "https elsewhere" &&
                        member.reach != Reach::ServiceOnly && member.reach != Reach::Landing)
                        continue;
                    // One row for each address member and address, such as "course info / teacher
                    // picture / smb:". The placeholders are stored as they stand, since the ports
                    // are not known when the data are set up.
                    QTest::addRow("%s / %s / %s", qPrintable(columns.at(i).name), qPrintable(member.name),
                                  address.name)
                        << i << m << QString::fromLatin1(address.url);
                }
            }
        }
    }
    void hostileUrls()
    {
        QFETCH(int, column);
        QFETCH(int, member);
        QFETCH(QString, address);
        const Column &col = allColumns().at(column);
        const UrlMember &url = col.urls.at(member);
        Case &c = begin(col);
        QVERIFY(c.trap);
        const QString hostile = hostileAddress(c, address);
        QJsonValue changed = col.healthy(c);
        // Through the "*" in the path each row of a list gets the address, so it does not matter
        // which one the student opens.
        replaceAt(changed, url.jsonPath, hostile);
        answer(c, col, FakeResponse::json(changed));
        runAndVerify(c, col);
        if (QTest::currentTestFailed())
            return;

        // Settling comes first, because a member can be used only once the screen holds it.
        // Pictures have no `use`, as a view would load them without the student doing anything,
        // and the handed-over address is checked instead.
        if (url.use) {
            url.use(c);
            if (url.used)
                QVERIFY2(waitFor([&] { return url.used(c); }, kSettleMs), "the use never settled");
        }
        // Whatever the screen hands its view in place of a sound picture, the view's guard refuses.
        if (url.exposed) {
            for (const QString &value : url.exposed(c)) {
                if (!value.startsWith(c.service->origin() + QLatin1Char('/')))
                    QVERIFY2(!UrlGuard::isAllowed(QUrl(value)), qPrintable(value));
            }
        }
        // A landing page is ours, whatever the id: the id travels as a query value only.
        if (url.reach == Reach::Landing) {
            // The id is compared after decoding: an id such as "../../../etc/passwd" may change
            // neither the host nor the rest of the query and must come back from "id" character
            // for character. If no page was opened, the loop has nothing to compare.
            for (const QUrl &opened : c.desktop->opened) {
                QCOMPARE(opened.host(), kMtnLandingHost());
                QCOMPARE(QUrlQuery(opened).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), hostile);
            }
        }
        // A direct check besides the general one below, which accepts any played address that the
        // client may fetch.
        QVERIFY(!c.played->contains(QUrl(hostile)));
        verifyNothingElseFetched(c);
        if (QTest::currentTestFailed())
            return;
        verifyRecovers(c, col);
    }
};

QIRO_GUI_TEST_MAIN(TestHostileAnswers)
#include "tst_hostileanswers.moc"

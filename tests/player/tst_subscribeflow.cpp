// Students who are not subscribed, against the stand-in service in the real window with the real
// player: Khalid signs in by phone, clicks a lesson, enrols free, is brought back to the course
// and the lesson plays; Amna pays a course from her mBok wallet and the wallet shows the new
// balance; Omer pays by MTN, finishes in a stand-in browser whose success link starts the
// program a second time, and the window comes back with the course. Screenshots of the way in
// Arabic and English.
#include "app/my_app.h"
#include "devserver.h"
#include "media.h"
#include "platform/link_stream.h"
#include "player/lesson_player.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/bottom_nav_screens/wallet_page.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/drawer_screens/my_subscription_page.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "screens/payment_screens/mtn_payment_page.h"
#include "screens/payment_screens/spay_payment_page.h"
#include "screens/payment_screens/subscription_page.h"
#include "screens/payment_screens/zain_payment_page.h"
#include "screens/screen_routes.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/video_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"
#include "widgets/popup_ads.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace qiro;
using namespace qiro::test;

namespace {

constexpr int kWaitMs = 30000;
constexpr int kKhalidsCourse = 103;
constexpr int kAmnasCourse = 102;
constexpr int kNewZainCourse = 105;
constexpr int kSarasCourse = 128;
constexpr int kOmersCourse = 104;
constexpr int kAmnasZainCourse = 135;

} // namespace

class TestSubscribeFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    ViewHarness m_harness{QStringLiteral("player")};
    WarningCollector m_warnings;
    QString m_language;
    QTemporaryDir m_browserDir;

    Navigator &nav() { return *m_harness.app()->navigator(); }

    template <typename T> T *waitForTop()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<T *>(nav().top()) != nullptr; }, kWaitMs))
            return nullptr;
        return qobject_cast<T *>(nav().top());
    }

    void shoot(const QString &name, int settleMs = 500)
    {
        QTest::qWait(settleMs);
        m_harness.shoot(m_language + QStringLiteral("-subscribe-") + name);
    }

    // The course's first video section, its lessons listed.
    CourseSectionContentPage *openLessons(CourseInfoPage *info)
    {
        if (!QTest::qWaitFor([info] { return info->viewState() == LoadStatus::Loaded; }, kWaitMs))
            return nullptr;
        info->openSections(0);
        auto *sections = waitForTop<CourseSectionPage>();
        if (!sections ||
            !QTest::qWaitFor([sections] { return sections->videoState() == LoadStatus::Loaded; }, kWaitMs))
            return nullptr;
        sections->openVideoSection(0);
        auto *lessons = waitForTop<CourseSectionContentPage>();
        if (!lessons ||
            !QTest::qWaitFor([lessons] { return lessons->lessons()->status() == LoadStatus::Loaded; },
                             kWaitMs))
            return nullptr;
        return lessons;
    }

    // The course's first lesson, clicked by a subscribed student: its screen, once it plays.
    CourseSectionContentPage *playFirstLesson(CourseInfoPage *info)
    {
        CourseSectionContentPage *lessons = openLessons(info);
        if (!lessons)
            return nullptr;
        lessons->openLesson(0);
        auto *lesson = waitForTop<CourseSectionContentPage>();
        if (!lesson || lesson == lessons ||
            !QTest::qWaitFor([lesson] { return lesson->player()->state() == LessonPlayer::Playing; },
                             kWaitMs))
            return nullptr;
        return lesson;
    }

    // A lesson click of a student who is not subscribed: the chooser, its methods shown.
    SubscriptionPage *clickLockedLesson(CourseSectionContentPage *lessons)
    {
        lessons->openLesson(0);
        auto *chooser = waitForTop<SubscriptionPage>();
        if (!chooser ||
            !QTest::qWaitFor([chooser] { return chooser->body() != SubscriptionPage::Body::Waiting; },
                             kWaitMs))
            return nullptr;
        return chooser;
    }

    void startWindow()
    {
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        m_harness.app()->setLessonPlayers(player::vlcLessonPlayers());
        registerScreenRoutes(m_harness.app()->routes());
    }

    // The chooser's entry of `channel`, chosen: its plan sheet on top.
    template <typename Sheet> Sheet *chooseChannel(SubscriptionPage *chooser, PaymentChannel::Value channel)
    {
        const QVariantList entries = chooser->entries();
        const auto entry = std::find_if(entries.cbegin(), entries.cend(), [channel](const QVariant &item) {
            return item.toMap().value("channel").toInt() == int(channel);
        });
        if (entry == entries.cend())
            return nullptr;
        chooser->choose(int(entry - entries.cbegin()));
        return waitForTop<Sheet>();
    }

    // The phone number of the account the stored token belongs to; nothing when signed out.
    static std::optional<QString> signedInNumber()
    {
        const RequestResult user = QCoro::waitFor(ApiModel().auth());
        if (!user.isJson() || user.json().toObject().value("code").toInt() != 200)
            return std::nullopt;
        return user.json()
            .toObject()
            .value("userInfo")
            .toObject()
            .value("data")
            .toObject()
            .value("userPhoneNumber")
            .toString();
    }

    // The catalogue's main screen of a student who is not signed in, and a course's page on it.
    CourseInfoPage *openCourseSignedOut(int courseId)
    {
        const RequestResult courses = QCoro::waitFor(ApiModel().getAllCourse());
        const RequestResult user = QCoro::waitFor(ApiModel().auth());
        if (!courses.isJson() || !user.isJson())
            return nullptr;
        nav().pushAndRemoveAll(new NavigationHomeScreen(*m_harness.app(), courses, user.json(), 0),
                               QStringLiteral("loading-screen"));
        nav().push(new CourseInfoPage(*m_harness.app(), courseId, std::nullopt),
                   QStringLiteral("course-info"));
        return qobject_cast<CourseInfoPage *>(nav().top());
    }

    // The program as it starts for a student already signed in: the loading screen first, then
    // the main screen it opens.
    NavigationHomeScreen *startSignedIn()
    {
        nav().pushAndRemoveAll(new LoadingScreen(*m_harness.app()), QStringLiteral("loading"));
        return waitForNewHome({});
    }

    // A main screen other than `previous` (watched: a new one may be made where the old one was),
    // any advertisement over it closed.
    NavigationHomeScreen *waitForNewHome(const QPointer<NavigationHomeScreen> &previous)
    {
        NavigationHomeScreen *home = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (int index = 0; index < nav().depth(); ++index) {
                    auto *screen = qobject_cast<NavigationHomeScreen *>(nav().at(index));
                    if (screen && (previous.isNull() || screen != previous.data()))
                        home = screen;
                }
                return home != nullptr;
            },
            kWaitMs);
        if (!opened)
            return nullptr;
        // The stand-in's advertisement comes up once the catalogue has been drawn; the student
        // closes it before going on.
        if (QTest::qWaitFor([this] { return qobject_cast<PopupAdsWidget *>(nav().top()) != nullptr; }, 10000))
            nav().pop();
        return nav().top() == home ? home : nullptr;
    }

    // The account tab's "my subscriptions", opened.
    MySubscriptionPage *openSubscriptions(NavigationHomeScreen *home)
    {
        home->setCurrentTab(2);
        if (!home->accountTab())
            return nullptr;
        home->accountTab()->openEntry(QStringLiteral("subscriptions"));
        return waitForTop<MySubscriptionPage>();
    }

    // The card of the subscription to `courseId`, or -1.
    static int cardOf(const MySubscriptionPage *page, int courseId)
    {
        const QList<UserEnrolmentListData> &shown = page->shownEnrolments();
        for (qsizetype index = 0; index < shown.size(); ++index) {
            if (shown.at(index).courseId == courseId)
                return int(index);
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(player::VlcInstance::initialise());
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install();
    }

    // A fresh service for each case: a subscription made in one is not there in the next.
    void init()
    {
        QString error;
        m_server = startVideoService(error);
        QVERIFY2(m_server, qPrintable(error));
        MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
        setQiroRestFulApiURL(m_server->apiUrl().toString());
    }

    void cleanup()
    {
        m_harness.reset();
        m_server.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void cleanupTestCase()
    {
        m_warnings.uninstall();
        player::VlcInstance::shutdown();
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void khalidEnrolsFree_data() { languages_data(); }
    void khalidEnrolsFree()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        startWindow();
        QVERIFY(m_harness.app());

        // Signing in by phone with the SMS PIN replaces every screen with a fresh start.
        auto *login = new PhoneLoginPage(*m_harness.app(), 0);
        nav().push(login, QStringLiteral("phone-login"));
        login->setPhoneInput(QStringLiteral("0911111111"));
        login->submitPhone();
        QTRY_VERIFY_WITH_TIMEOUT(login->pinStepShown() && !login->checking(), kWaitMs);
        login->setPinInput(QStringLiteral("1234"));
        login->confirm();
        QVERIFY(waitForTop<NavigationHomeScreen>());

        nav().push(new CourseInfoPage(*m_harness.app(), kKhalidsCourse, std::nullopt),
                   QStringLiteral("course-info"));
        auto *info = qobject_cast<CourseInfoPage *>(nav().top());
        CourseSectionContentPage *lessons = openLessons(info);
        QVERIFY(lessons);
        QVERIFY(!info->userSubscribed());
        SubscriptionPage *chooser = clickLockedLesson(lessons);
        QVERIFY(chooser);
        QCOMPARE(chooser->body(), SubscriptionPage::Body::Methods);
        shoot(QStringLiteral("khalid-chooser"));
        chooser->choose(0);
        auto *confirmation = waitForTop<FreeEnrolmentDialog>();
        QVERIFY(confirmation);
        confirmation->confirm();
        auto *success = waitForTop<DialogMessage>();
        QVERIFY(success);
        QCOMPARE(success->textKeys(), QStringList({"subscribed_successfully_msg"}));
        shoot(QStringLiteral("khalid-enrolled"));
        success->ok();

        // Back on the course, above the page it was chosen from, with the lessons unlocked.
        QTRY_VERIFY_WITH_TIMEOUT(nav().routeNames().mid(nav().depth() - 3) ==
                                     QStringList({"course-info", "loading-screen", "course-info"}),
                                 kWaitMs);
        auto *unlocked = qobject_cast<CourseInfoPage *>(nav().top());
        QVERIFY(unlocked && unlocked != info);
        QTRY_COMPARE_WITH_TIMEOUT(unlocked->viewState(), LoadStatus::Loaded, kWaitMs);
        QVERIFY(unlocked->userSubscribed());
        shoot(QStringLiteral("khalid-back-on-course"));
        QVERIFY(playFirstLesson(unlocked));
        shoot(QStringLiteral("khalid-lesson-playing"), 1500);
    }

    void amnaPaysByMbok_data() { languages_data(); }
    void amnaPaysByMbok()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        startWindow();
        QVERIFY(m_harness.app());

        const RequestResult courses = QCoro::waitFor(ApiModel().getAllCourse());
        const RequestResult user = QCoro::waitFor(ApiModel().auth());
        QVERIFY(courses.isJson() && user.isJson());
        auto *home = new NavigationHomeScreen(*m_harness.app(), courses, user.json(), 1);
        nav().pushAndRemoveAll(home, QStringLiteral("loading-screen"));
        WalletPage *wallet = home->walletTab();
        QVERIFY(wallet);
        QTRY_COMPARE_WITH_TIMEOUT(wallet->balanceText(), QStringLiteral("2500"), kWaitMs);
        home->setCurrentTab(0);

        nav().push(new CourseInfoPage(*m_harness.app(), kAmnasCourse, std::nullopt),
                   QStringLiteral("course-info"));
        CourseSectionContentPage *lessons = openLessons(qobject_cast<CourseInfoPage *>(nav().top()));
        QVERIFY(lessons);
        SubscriptionPage *chooser = clickLockedLesson(lessons);
        QVERIFY(chooser);
        const QVariantList entries = chooser->entries();
        const auto mbok = std::find_if(entries.cbegin(), entries.cend(), [](const QVariant &entry) {
            return entry.toMap().value("channel").toInt() == int(PaymentChannel::Mbok);
        });
        QVERIFY(mbok != entries.cend());
        chooser->choose(int(mbok - entries.cbegin()));
        auto *sheet = waitForTop<MbokServicePage>();
        QVERIFY(sheet);
        shoot(QStringLiteral("amna-mbok-plans"));
        QCOMPARE(sheet->plans().first().toMap().value("cost").toInt(), 900);
        sheet->choose(0);
        auto *payment = waitForTop<MbokPaymentPage>();
        QVERIFY(payment);
        QTRY_COMPARE_WITH_TIMEOUT(payment->status(), LoadStatus::Loaded, kWaitMs);
        shoot(QStringLiteral("amna-mbok-summary"));
        payment->subscribe();
        auto *paid = waitForTop<DialogMessage>();
        QVERIFY(paid);
        QCOMPARE(paid->textKeys(), QStringList({"mbok_subscribe_successfully_msg"}));
        shoot(QStringLiteral("amna-mbok-paid"));
        paid->ok();

        // The main screen as it was; the wallet, drawn again, shows what is left.
        QTRY_COMPARE(nav().top(), home);
        home->setCurrentTab(1);
        wallet->draw();
        QTRY_COMPARE_WITH_TIMEOUT(wallet->balanceText(), QStringLiteral("1600"), kWaitMs);
        shoot(QStringLiteral("amna-wallet-after"));
    }

    // A student new to the service pays by Zain with a number it has never seen; the payment
    // makes the account and signs the student in, and the course opens unlocked.
    void aNewStudentPaysByZain_data() { languages_data(); }
    void aNewStudentPaysByZain()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        startWindow();
        QVERIFY(m_harness.app());
        QVERIFY(!signedInNumber());
        CourseInfoPage *info = openCourseSignedOut(kNewZainCourse);
        QVERIFY(info);
        CourseSectionContentPage *lessons = openLessons(info);
        QVERIFY(lessons);
        SubscriptionPage *chooser = clickLockedLesson(lessons);
        QVERIFY(chooser);
        auto *sheet = chooseChannel<ZainServicePage>(chooser, PaymentChannel::Zain);
        QVERIFY(sheet);
        shoot(QStringLiteral("zain-plans"));
        sheet->choose(0);
        auto *payment = waitForTop<ZainPaymentPage>();
        QVERIFY(payment);
        QVERIFY(payment->ownNumber().isEmpty());
        payment->setPhoneNumber(QStringLiteral("0961234567"));
        payment->subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(payment->showPinStep(), kWaitMs);
        QVERIFY(payment->pinConfirmsPayment());
        QCOMPARE(getZainPhoneNumber(), std::optional(QStringLiteral("961234567")));
        QVERIFY(getZainRequestId().value_or(QString()).contains(QRegularExpression("^[0-9]{7,}$")));
        payment->setPin(QStringLiteral("1234"));
        shoot(QStringLiteral("zain-pin"));
        payment->confirm();
        auto *paid = waitForTop<DialogMessage>();
        QVERIFY(paid);
        QCOMPARE(paid->textKeys(), QStringList({"zain_subscribe_successfully_msg"}));
        shoot(QStringLiteral("zain-paid"));
        paid->ok();

        // Signed in by the payment, on a new main screen with the course's page on it; all of the
        // way there is closed.
        QTRY_VERIFY_WITH_TIMEOUT(
            nav().routeNames() == QStringList({"loading-screen", "loading-screen", "course-info"}), kWaitMs);
        auto *unlocked = qobject_cast<CourseInfoPage *>(nav().top());
        QVERIFY(unlocked && unlocked->courseId() == kNewZainCourse);
        QTRY_COMPARE_WITH_TIMEOUT(unlocked->viewState(), LoadStatus::Loaded, kWaitMs);
        QVERIFY(unlocked->userSubscribed());
        QCOMPARE(signedInNumber(), std::optional(QStringLiteral("249961234567")));
        shoot(QStringLiteral("zain-back-on-course"));
    }

    // Sara, not signed in, pays for her own course by Sudani: the number already holds the
    // subscription, so her PIN signs her in and the course opens unlocked.
    void saraSignsInOnSudani_data() { languages_data(); }
    void saraSignsInOnSudani()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        startWindow();
        QVERIFY(m_harness.app());
        CourseInfoPage *info = openCourseSignedOut(kSarasCourse);
        QVERIFY(info);
        CourseSectionContentPage *lessons = openLessons(info);
        QVERIFY(lessons);
        SubscriptionPage *chooser = clickLockedLesson(lessons);
        QVERIFY(chooser);
        auto *sheet = chooseChannel<SpayServicePage>(chooser, PaymentChannel::Sudani);
        QVERIFY(sheet);
        sheet->choose(0);
        auto *payment = waitForTop<SpayPaymentPage>();
        QVERIFY(payment);
        payment->setPhoneNumber(QStringLiteral("0123456789"));
        payment->subscribe();
        auto *notice = waitForTop<DialogMessage>();
        QVERIFY(notice);
        QCOMPARE(notice->textKeys(), QStringList({"spay_already_subscribe_msg2"}));
        shoot(QStringLiteral("sara-already-subscribed"));
        notice->ok();
        QVERIFY(payment->showPinStep());
        QVERIFY(!payment->pinConfirmsPayment());
        payment->setPin(QStringLiteral("1234"));
        payment->confirm();

        // Above the page she came from, the course again, now hers.
        QTRY_VERIFY_WITH_TIMEOUT(nav().routeNames() == QStringList({"loading-screen", "course-info",
                                                                    "loading-screen", "course-info"}),
                                 kWaitMs);
        auto *unlocked = qobject_cast<CourseInfoPage *>(nav().top());
        QVERIFY(unlocked && unlocked != info && unlocked->courseId() == kSarasCourse);
        QTRY_COMPARE_WITH_TIMEOUT(unlocked->viewState(), LoadStatus::Loaded, kWaitMs);
        QVERIFY(unlocked->userSubscribed());
        QCOMPARE(signedInNumber(), std::optional(QStringLiteral("249123456789")));
        shoot(QStringLiteral("sara-back-on-course"));
    }

    void omerPaysByMtn_data() { languages_data(); }
    void omerPaysByMtn()
    {
        QFETCH(QString, language);
        m_language = language;
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("The off-screen platform opens no URL: this runs in an X server (xvfb-run).");
        ViewHarness::prepareSettings(language);

        // The stand-in browser first on the PATH, in place of the system's opener, and the
        // landing page on the stand-in.
        // One folder for the whole run: the platform remembers where it found the opener.
        QTemporaryDir &bin = m_browserDir;
        QVERIFY(bin.isValid());
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        if (!QFile::exists(opener)) {
            QVERIFY(QFile::copy(QStringLiteral(QIRO_SOURCE_DIR "/tests/e2e/stand_in_browser.sh"), opener));
            QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QFile::remove(bin.filePath(QStringLiteral("opened.log")));
        const QByteArray path = qgetenv("PATH");
        const QString log = bin.filePath(QStringLiteral("opened.log"));
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        qputenv("QIRO_TEST_BROWSER_CA", m_server->caCertificatePath().toLocal8Bit());
        qputenv("QIRO_TEST_BROWSER_LOG", log.toLocal8Bit());
        qputenv("QIRO_TEST_PROGRAM", QByteArray(QIRO_PROGRAM));
        qputenv("QIRO_MTN_LANDING_HOST", m_server->apiUrl().authority().toLatin1());
        const auto restore = qScopeGuard([path] {
            qputenv("PATH", path);
            qunsetenv("QIRO_MTN_LANDING_HOST");
        });

        // This process is the running program: a second start hands its link over here.
        LinkStream links;
        QVERIFY(links.listen());
        links.setReady();
        startWindow();
        QVERIFY(m_harness.app());
        m_harness.app()->setLinkStream(&links);
        QWindow *window = m_harness.window();

        const RequestResult courses = QCoro::waitFor(ApiModel().getAllCourse());
        const RequestResult user = QCoro::waitFor(ApiModel().auth());
        QVERIFY(courses.isJson());
        nav().pushAndRemoveAll(new NavigationHomeScreen(*m_harness.app(), courses,
                                                        user.isJson() ? user.json() : QJsonValue(401), 0),
                               QStringLiteral("loading-screen"));
        nav().push(new CourseInfoPage(*m_harness.app(), kOmersCourse, std::nullopt),
                   QStringLiteral("course-info"));
        auto *info = qobject_cast<CourseInfoPage *>(nav().top());
        CourseSectionContentPage *lessons = openLessons(info);
        QVERIFY(lessons);
        QVERIFY(!info->userSubscribed());
        SubscriptionPage *chooser = clickLockedLesson(lessons);
        QVERIFY(chooser);
        const QVariantList entries = chooser->entries();
        const auto mtn = std::find_if(entries.cbegin(), entries.cend(), [](const QVariant &entry) {
            return entry.toMap().value("channel").toInt() == int(PaymentChannel::Mtn);
        });
        QVERIFY(mtn != entries.cend());
        chooser->choose(int(mtn - entries.cbegin()));
        auto *sheet = waitForTop<MtnServicePage>();
        QVERIFY(sheet);
        shoot(QStringLiteral("omer-mtn-plans"));
        sheet->choose(0);
        auto *payment = waitForTop<MtnPaymentPage>();
        QVERIFY(payment);
        QTRY_COMPARE_WITH_TIMEOUT(payment->body(), MtnPaymentPage::Body::Ready, kWaitMs);
        payment->setPhoneNumber(QStringLiteral("0922222222"));
        shoot(QStringLiteral("omer-mtn-number"));
        payment->confirm();
        auto *proceed = waitForTop<MtnContinueDialog>();
        QVERIFY(proceed);
        shoot(QStringLiteral("omer-mtn-continue"));
        proceed->proceed();
        QVERIFY(proceed->handedOver());
        QVERIFY(window->windowStates().testFlag(Qt::WindowMinimized));

        // The browser finishes, the second start hands the link over, the window comes back
        // and the course is open with its lessons.
        auto *back = waitForTop<CourseInfoPage>();
        QVERIFY(back);
        QVERIFY(back != info);
        QVERIFY(!window->windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(window->isVisible());
        QFile opened(log);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll().trimmed(), (QStringLiteral("https://") + m_server->apiUrl().authority() +
                                              QStringLiteral("/LandingPage/?id=") + payment->requestId())
                                                 .toLatin1());
        QCOMPARE(nav().routeNames().mid(nav().depth() - 2), QStringList({"loading-screen", "course-info"}));
        QTRY_COMPARE_WITH_TIMEOUT(back->viewState(), LoadStatus::Loaded, kWaitMs);
        QVERIFY(back->userSubscribed());
        shoot(QStringLiteral("omer-mtn-back-on-course"));
        QVERIFY(playFirstLesson(back));
        shoot(QStringLiteral("omer-mtn-lesson-playing"), 1500);
    }

    // Amna cancels her Zain subscription: after the reload it is gone from her list, and the
    // course's lessons are locked again.
    void amnaCancelsHerZainSubscription_data() { languages_data(); }
    void amnaCancelsHerZainSubscription()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        startWindow();
        QVERIFY(m_harness.app());
        NavigationHomeScreen *home = startSignedIn();
        QVERIFY(home);

        MySubscriptionPage *page = openSubscriptions(home);
        QVERIFY(page);
        const int card = cardOf(page, kAmnasZainCourse);
        QVERIFY(card >= 0);
        QCOMPARE(page->shownEnrolments().at(card).enrolmentType, QStringLiteral("zain"));
        shoot(QStringLiteral("amna-subscriptions"));
        page->unsubscribe(card);
        auto *confirmation = waitForTop<UnsubscribeConfirmDialog>();
        QVERIFY(confirmation);
        shoot(QStringLiteral("amna-cancel-confirm"));
        confirmation->yes();
        auto *result = waitForTop<DialogMessage>();
        QVERIFY(result);
        QCOMPARE(result->textKeys(), QStringList({"spay_un_subscribe_successfully"}));
        shoot(QStringLiteral("amna-cancelled"));
        const QPointer<NavigationHomeScreen> before = home;
        result->ok();

        // The loading screen loads everything again and opens a fresh main screen.
        home = waitForNewHome(before);
        QVERIFY(home);
        QCOMPARE(nav().depth(), 2);
        QVERIFY(qobject_cast<LoadingScreen *>(nav().at(0)));
        page = openSubscriptions(home);
        QVERIFY(page);
        QCOMPARE(cardOf(page, kAmnasZainCourse), -1);
        QVERIFY(!page->cards().isEmpty());
        shoot(QStringLiteral("amna-subscriptions-after"));
        page->closePage();

        nav().push(new CourseInfoPage(*m_harness.app(), kAmnasZainCourse, std::nullopt),
                   QStringLiteral("course-info"));
        auto *info = qobject_cast<CourseInfoPage *>(nav().top());
        CourseSectionContentPage *lessons = openLessons(info);
        QVERIFY(lessons);
        QVERIFY(!info->userSubscribed());
        QVERIFY(clickLockedLesson(lessons));
    }

    // Every channel is down for Hassan: the channel's message, and the question stays open.
    void hassansCancellationFails_data() { languages_data(); }
    void hassansCancellationFails()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        QVERIFY(signInByEmail(QStringLiteral("hassan@qiro.test"), QStringLiteral("hassan12345")));
        startWindow();
        QVERIFY(m_harness.app());
        NavigationHomeScreen *home = startSignedIn();
        QVERIFY(home);
        MySubscriptionPage *page = openSubscriptions(home);
        QVERIFY(page);
        QCOMPARE(page->cards().size(), 3);

        const QList<QPair<int, QString>> channels = {
            {141, "spay_unknown_error"}, {142, "spay_unknown_error"}, {143, "mtn_unknown_error"}};
        for (const auto &[courseId, text] : channels) {
            const int card = cardOf(page, courseId);
            QVERIFY(card >= 0);
            page->unsubscribe(card);
            auto *confirmation = waitForTop<UnsubscribeConfirmDialog>();
            QVERIFY(confirmation);
            confirmation->yes();
            auto *error = waitForTop<DialogMessage>();
            QVERIFY(error);
            QCOMPARE(error->textKeys(), QStringList({text}));
            if (courseId == 143)
                shoot(QStringLiteral("hassan-cancel-failed"));
            error->ok();
            QCOMPARE(waitForTop<UnsubscribeConfirmDialog>(), confirmation);
            confirmation->no();
            QTRY_COMPARE(nav().top(), page);
        }
        QCOMPARE(page->cards().size(), 3);
    }
};

QIRO_GUI_TEST_MAIN(TestSubscribeFlow)
#include "tst_subscribeflow.moc"

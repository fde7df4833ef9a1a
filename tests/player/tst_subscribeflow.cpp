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
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "screens/payment_screens/mtn_payment_page.h"
#include "screens/payment_screens/subscription_page.h"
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

#include <QGuiApplication>
#include <QJsonObject>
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
constexpr int kOmersCourse = 104;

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
        CourseSectionContentPage *open = openLessons(unlocked);
        QVERIFY(open);
        open->openLesson(0);
        auto *lesson = waitForTop<CourseSectionContentPage>();
        QVERIFY(lesson && lesson != open);
        QTRY_COMPARE_WITH_TIMEOUT(lesson->player()->state(), LessonPlayer::Playing, kWaitMs);
        shoot(QStringLiteral("khalid-lesson-playing"), 1500);
    }

    void amnaPaysByMbok_data() { languages_data(); }
    void amnaPaysByMbok()
    {
        QFETCH(QString, language);
        m_language = language;
        ViewHarness::prepareSettings(language);
        const RequestResult login = QCoro::waitFor(
            ApiModel().emailLogin(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        QVERIFY(login.isJson());
        const QString token = login.json().toObject().value(QStringLiteral("access_token")).toString();
        QVERIFY(!token.isEmpty());
        saveAuthToken(token);
        authToken() = token;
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
        CourseSectionContentPage *open = openLessons(back);
        QVERIFY(open);
        open->openLesson(0);
        auto *lesson = waitForTop<CourseSectionContentPage>();
        QVERIFY(lesson && lesson != open);
        QTRY_COMPARE_WITH_TIMEOUT(lesson->player()->state(), LessonPlayer::Playing, kWaitMs);
        shoot(QStringLiteral("omer-mtn-lesson-playing"), 1500);
    }
};

QIRO_GUI_TEST_MAIN(TestSubscribeFlow)
#include "tst_subscribeflow.moc"

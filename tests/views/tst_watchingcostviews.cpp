// What watching costs, drawn as a student sees it in Arabic and English: the quality menu with
// each quality's size, the profile's data saver switch and the account tab's month counter.
// Each is saved as a picture for a person to look at, and passes the accessibility audit.

#include "app/my_app.h"
#include "language/translations.h"
#include "screens/bottom_nav_screens/my_account_page.h"
#include "screens/course_section_content_screen.h"
#include "screens/drawer_screens/profile_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/screen_routes.h"
#include "services/data_usage.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace qiro;
using namespace qiro::test;

namespace {

// Builds the answer to a HEAD request: an empty body with a Content-Length header giving the size
// a whole video would have. The fake service's own length announcement is switched off so that the
// header set here is the one that states the size.
FakeResponse headOf(qint64 length)
{
    FakeResponse response = FakeResponse::raw({}, "video/mp4");
    response.announceLength = false;
    response.headers = {{"Content-Length", QByteArray::number(length)}};
    return response;
}

// Strips four invisible direction marks (left-to-right, right-to-left, first-strong isolate, pop
// isolate), so shown text can be compared with plain expected text in both languages. The text is
// taken by value, so the caller's string keeps its marks.
QString withoutMarks(QString text)
{
    for (const char16_t mark : {u'\u200E', u'\u200F', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

} // namespace

// Every test runs once per language row, with a new service each time. A row scripts its answers,
// starts the harness, pushes a screen, checks its items and saves a picture.
class TestWatchingCostViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;
    // Lives as long as the test object, so both rows share the directory; the data use file is
    // named after the language to keep their counters apart.
    QTemporaryDir m_dir;

    MyApp &app() { return *m_harness.app(); }
    Navigator &nav() { return *app().navigator(); }

    // The order matters: the quality test reads labels by position, so 1 is 360p, 3 is 720p and 4
    // is 1080p. The links point at the running service, so call this only after init() has started
    // it.
    QJsonArray files() const
    {
        QJsonArray result;
        for (const QString &name : {"240p", "360p", "540p", "720p", "1080p"}) {
            result.append(
                QJsonObject{{"video_info", QJsonObject{{"quality", name}, {"public_name", name}}},
                            {"video_link", m_service->url(QStringLiteral("/video/%1.mp4").arg(name))}});
        }
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts and style are set once, ahead of any view, because Qt Quick Controls takes a style
        // only before its first controls load.
        ui::loadFonts();
        ui::selectStyle();
        // The main screen's catalogue tab, under the account tab, shows pictures from addresses
        // of the sample answers that nobody serves here.
        m_warnings.install(
            [](const QString &message) { return message.contains(QLatin1String("CourseListView.qml")); });
    }

    void init()
    {
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        scriptHealthyService(*m_service, kAppVersion);
    }

    // The harness goes before the service its app talks to. Warnings are compared last, so those
    // raised during teardown fail the test too, and a failed comparison cannot skip the releases.
    void cleanup()
    {
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Qt Test does not run a slot ending in _data as a test of its own; the data slots below call
    // this one to share its two rows.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void theQualityMenuShowsSizes_data() { languages_data(); }
    void theQualityMenuShowsSizes()
    {
        QFETCH(QString, language);
        m_service->on("HEAD", "/video/240p.mp4", headOf(12'345'678));
        m_service->on("HEAD", "/video/360p.mp4", headOf(41'234'567));
        m_service->on("HEAD", "/video/540p.mp4", headOf(88'800'000));
        m_service->on("HEAD", "/video/1080p.mp4", headOf(1'249'999'999)); // 720p names no size
        CourseSectionContentListData lesson;
        lesson.contentName = QStringLiteral("قوانين نيوتن للحركة");
        lesson.vimeoVideoFiles = files();
        m_service->on("GET", "/course/5/section/9/contents",
                      FakeResponse::json(QJsonObject{{"data", QJsonArray()}, {"meta", QJsonObject()}}));
        QVERIFY(m_harness.start(language, QSize(1366, 768)));
        registerScreenRoutes(app().routes());
        // The app exists only once the harness has started, and the lesson must be in its records
        // before the page is built.
        app().records().sectionContentList = {lesson};
        auto *screen = new CourseSectionContentPage(app(), QJsonObject(), 5, QStringLiteral("الفيزياء"), true,
                                                    9, QStringLiteral("الوحدة الأولى: الحركة"), 0);
        nav().push(screen, QStringLiteral("course-section-content"));
        QTRY_VERIFY(!screen->videoLoading());
        QTest::qWait(300);

        QQuickItem *button =
            findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("qualityButton"));
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        // Sizes come from answers over the network, so the label is retried until its size
        // appears. The expected text uses formatDataSize itself: this checks that the menu shows
        // the size, not how sizes are rounded.
        QTRY_COMPARE(withoutMarks(screen->qualityLabels().at(1)),
                     QStringLiteral("360p · ") + formatDataSize(41'234'567));
        QTRY_COMPARE(withoutMarks(screen->qualityLabels().at(4)),
                     QStringLiteral("1080p · ") + formatDataSize(1'249'999'999));
        // Compared without stripping marks: a quality with no known size must be the bare name,
        // with no separator or direction mark.
        QCOMPARE(screen->qualityLabels().at(3), QStringLiteral("720p"));
        // Each entry is heard with its size.
        for (const QString &label : screen->qualityLabels()) {
            // The label is matched with its direction marks in place, so the accessible name must
            // equal it exactly. A failure prints the label that was not found.
            QVERIFY2(findItemIf(m_harness.window()->contentItem(),
                                [&](QQuickItem *item) {
                                    return item->isVisible() && item->inherits("QQuickMenuItem") &&
                                           accessibleName(item) == label;
                                }),
                     qPrintable(label));
        }
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-watch-quality-sizes"));
    }

    void theProfileOffersTheDataSaver_data() { languages_data(); }
    void theProfileOffersTheDataSaver()
    {
        QFETCH(QString, language);
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        QVERIFY(m_harness.start(language, QSize(1366, 768)));
        registerScreenRoutes(app().routes());
        auto *profile = new ProfileScreen(app());
        nav().push(profile, QStringLiteral("profile"));
        QTRY_COMPARE(profile->loadState(), LoadStatus::Loaded);
        QQuickItem *toggle = nullptr;
        // The assignment inside the condition is deliberate: each retry searches again until the
        // switch has been created.
        QTRY_VERIFY((toggle = findItem(m_harness.window()->contentItem(), nullptr,
                                       QStringLiteral("dataSaverSwitch"))));
        // The switch must start off in both rows, even though the row before turned it on.
        QCOMPARE(toggle->property("checked").toBool(), false);
        QCOMPARE(accessibleName(toggle), Translations::text(QStringLiteral("profile_data_saver")));
        // A click turns it on, and it is stored at once.
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggle"));
        // Calling toggle() changes the state but does not emit toggled(), which Qt Quick Controls
        // keeps for user input. The signal is therefore raised by hand to run its handler.
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggled"));
        QVERIFY(getDataSaverMode());
        QVERIFY(profile->dataSaver());
        // The switch in sight, as the student scrolls to it.
        for (QQuickItem *item = toggle; item; item = item->parentItem()) {
            if (item->inherits("QQuickFlickable")) {
                // The furthest offset is content height less visible height: 1200 in 768 gives
                // 432. Content of 500 would give -268, so it is held at 0.
                item->setProperty("contentY",
                                  std::max(0.0, item->property("contentHeight").toReal() - item->height()));
                break;
            }
        }
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-watch-profile-data-saver"));
    }

    void theAccountTabShowsTheMonthsDataUse_data() { languages_data(); }
    void theAccountTabShowsTheMonthsDataUse()
    {
        QFETCH(QString, language);
        QVERIFY(m_harness.start(language, QSize(1366, 768)));
        registerScreenRoutes(app().routes());
        auto usage = std::make_shared<DataUsage>(m_dir.filePath(language + QStringLiteral(".json")));
        usage->add(DataUsage::Kind::Video, 412'000'000);
        usage->add(DataUsage::Kind::Http, 3'456'789);
        // Put in place before the home screen is built, so that the counter it shows is this one.
        DataUsage::replaceCurrent(usage);
        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), signedInUser(), 2);
        nav().pushAndRemoveAll(home, QStringLiteral("loading-screen"));
        QQuickItem *line = nullptr;
        QTRY_VERIFY(
            (line = findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("dataUsed"))));
        // Being found is not enough, as an item can exist while hidden; this waits until the line
        // is really shown.
        QTRY_VERIFY(line->isVisible());
        // The expected figure is both kinds added together: 412,000,000 + 3,456,789 = 415,456,789
        // bytes.
        QCOMPARE(withoutMarks(line->property("text").toString()),
                 Translations::text(QStringLiteral("my_account_data_used")).arg(formatDataSize(415'456'789)));
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-watch-account-data-used"));
    }
};

QIRO_GUI_TEST_MAIN(TestWatchingCostViews)
#include "tst_watchingcostviews.moc"

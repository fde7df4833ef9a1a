#include "app/my_app.h"
#include "language/translations.h"
#include "model/filter_list_data.h"
#include "screens/all_courses_screen.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_screen.h"
#include "screens/filters_screen.h"
#include "screens/navigation_home_screen.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/view_harness.h"
#include "ui/network_factory.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// The wallet and account tabs beside the catalogue have views and tests of their own.
bool belongsToOtherTab(const QString &message)
{
    return message.contains(QLatin1String("/bottom_nav_screens/"));
}

QJsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(QIRO_TEST_FIXTURES "/catalogue/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A picture the fake service hands out: a coloured card with a number, as a PNG.
QByteArray picture(int number)
{
    QImage image(480, 320, QImage::Format_RGB32);
    const QColor colours[] = {QColor("#FF7000"), QColor("#3A5160"), QColor("#8BC34A"), QColor("#5C6BC0")};
    image.fill(colours[number % 4]);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

int countImageCacheFiles()
{
    int count = 0;
    QDirIterator it(ui::NetworkFactory::cacheDirectory(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

class TestCatalogueViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;

    MyApp &app() { return *m_harness.app(); }
    int m_imageRequests = 0;

    QJsonObject catalogue(int count) const
    {
        QJsonArray data;
        const QStringList names = {QStringLiteral("الرياضيات"),     QStringLiteral("الفيزياء"),
                                   QStringLiteral("الكيمياء"),      QStringLiteral("الأحياء"),
                                   QStringLiteral("اللغة العربية"), QStringLiteral("English Language")};
        for (int i = 1; i <= count; ++i) {
            QJsonObject course{
                {QStringLiteral("identifier"), i},
                {QStringLiteral("studyClassId"), 1 + i % 3},
                {QStringLiteral("courseImage"), m_service->url(QStringLiteral("/img/%1.png").arg(i))},
                {QStringLiteral("courseName"), names.at(i % names.size())},
                {QStringLiteral("class"),
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("الصف %1").arg(1 + i % 3)}}},
                {QStringLiteral("teacherData"),
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("أ. سارة")}}},
                {QStringLiteral("isUserSubscribe"), i % 4 == 0},
            };
            if (i % 2 == 0)
                course.insert(QStringLiteral("teacherImage"),
                              m_service->url(QStringLiteral("/img/t%1.png").arg(i)));
            data.append(course);
        }
        return {{QStringLiteral("data"), data}};
    }

    void startWindow(const QString &language, QSize size)
    {
        if (!m_harness.start(language, size))
            return;
        (void)StudyClassFilterListBar::studyClassFilterData(app().records().studyClassBarList,
                                                            classBarAnswer());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(belongsToOtherTab);
    }

    void init()
    {
        m_warnings.clear();
        m_imageRequests = 0;
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        m_service->setFallback([this](const RecordedRequest &request) {
            if (request.path.startsWith(QStringLiteral("/api/img/"))) {
                ++m_imageRequests;
                QString name = request.path.section(QLatin1Char('/'), -1);
                name.remove(QStringLiteral(".png")).remove(QLatin1Char('t'));
                FakeResponse response = FakeResponse::raw(picture(name.toInt()), "image/png");
                response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=86400")));
                return response;
            }
            return FakeResponse::withStatus(404);
        });
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
    }

    void cleanup()
    {
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void catalogue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("ar-wide") << QStringLiteral("ar") << QSize(1600, 900);
        QTest::newRow("ar-narrow") << QStringLiteral("ar") << QSize(1024, 640);
        QTest::newRow("en-wide") << QStringLiteral("en") << QSize(1600, 900);
        QTest::newRow("en-narrow") << QStringLiteral("en") << QSize(1024, 640);
    }
    void catalogue()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("catalogue-") + QString::fromLatin1(QTest::currentDataTag());
        startWindow(language, size);
        Navigator &nav = *app().navigator();
        AdsListData ad;
        ad.type = QStringLiteral("1");
        ad.visible = true;
        ad.text1 = QStringLiteral("عرض رمضان");
        ad.text2 = QStringLiteral("اشترك في كل المواد بنصف السعر حتى نهاية الشهر.");
        ad.adsImage = m_service->url(QStringLiteral("/img/7.png"));
        app().records().adsList = {ad};
        savePopupAds(true);

        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(14)), signedOutUser(), 0);
        nav.push(home, QStringLiteral("home"));
        QTRY_COMPARE(nav.routeNames(), QStringList({"home", "ads-popup"}));
        QTest::qWait(1800);
        m_harness.shoot(tag + QStringLiteral("-ads"));
        nav.pop();
        QTest::qWait(400);
        m_harness.shoot(tag);

        auto *page = qobject_cast<AllCoursePage *>(home->catalogueTab());
        QVERIFY(page);
        page->selectClass(2);
        QTest::qWait(300);
        m_harness.shoot(tag + QStringLiteral("-chip"));

        // A search that gets an HTTP error: the tiles stay and the message bar says so.
        const int shown = page->courseCount();
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::withStatus(500));
        page->search();
        QQuickItem *root = m_harness.window()->contentItem();
        QTRY_VERIFY(findItemIf(root, [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() ==
                                            Translations::text(QStringLiteral("course_search_failed"));
        }));
        QCOMPARE(nav.routeNames(), QStringList({"home"}));
        QCOMPARE(page->courseCount(), shown);
        QTest::qWait(300);
        m_harness.shoot(tag + QStringLiteral("-search-failed"));
    }

    void imagesComeFromTheDiskCacheAfterARestart()
    {
        QDir(ui::NetworkFactory::cacheDirectory()).removeRecursively();
        startWindow(QStringLiteral("en"), QSize(1280, 720));
        savePopupAds(false);
        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0);
        app().navigator()->push(home, QStringLiteral("home"));
        // Four course pictures and two teachers' pictures.
        QTRY_COMPARE_WITH_TIMEOUT(m_imageRequests, 6, 20000);
        QTest::qWait(300);
        const int firstRun = m_imageRequests;
        QTRY_VERIFY(countImageCacheFiles() >= 4);

        // The program starts again: a new engine, the same cache folder.
        m_harness.reset();
        startWindow(QStringLiteral("en"), QSize(1280, 720));
        savePopupAds(false);
        auto *again =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0);
        app().navigator()->push(again, QStringLiteral("home"));
        QTest::qWait(1000);
        QCOMPARE(m_imageRequests, firstRun);
    }

    // The tile's picture flies to the course screen, and the course screen's own picture is
    // shown again once it lands (never left hidden).
    void tilePictureFliesToTheCourseScreen()
    {
        startWindow(QStringLiteral("en"), QSize(1366, 768));
        savePopupAds(false);
        QJsonObject details = fixture("course_details.json");
        QJsonObject data = details.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("courseImage"), m_service->url(QStringLiteral("/img/1.png")));
        details.insert(QStringLiteral("data"), data);
        m_service->on("GET", QStringLiteral("/course/1/details"), FakeResponse::json(details));
        Navigator &nav = *app().navigator();
        nav.push(new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0),
                 QStringLiteral("home"));
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = findItem(m_harness.window()->contentItem(), "CourseListView", {}, 0)) != nullptr);
        auto *tilePicture = tile->property("picture").value<QQuickItem *>();
        QVERIFY(tilePicture);
        QTRY_COMPARE_WITH_TIMEOUT(tilePicture->property("status").toInt(), 1 /* Image.Ready */, 20000);
        QTest::qWait(1200); // the grid's entrance

        QQuickItem *flyer = findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("heroFlyer"));
        QVERIFY(flyer);
        QVERIFY(!flyer->isVisible());
        QMetaObject::invokeMethod(tile, "clicked");
        QCOMPARE(nav.routeNames().last(), QStringLiteral("course-info"));
        QTRY_VERIFY_WITH_TIMEOUT(flyer->isVisible(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!flyer->isVisible(), 3000);
        QQuickItem *landed =
            findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("coursePicture"));
        QVERIFY(landed);
        QCOMPARE(landed->opacity(), 1.0);
        QCOMPARE(landed->property("source").toUrl(), tilePicture->property("source").toUrl());
    }

    void screens_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void screens()
    {
        QFETCH(QString, language);
        startWindow(language, QSize(1366, 768));
        Navigator &nav = *app().navigator();

        auto *filters = new FiltersScreen(app());
        nav.push(filters, QStringLiteral("filters"));
        QTRY_COMPARE(filters->loadState(), LoadStatus::Loaded);
        filters->choosePath(1);
        filters->chooseClass(2);
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-filters"));
        nav.pop();

        // Details: the skeleton while the answer is held, then the details.
        QJsonObject details = fixture("course_details.json");
        QJsonObject data = details.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("courseImage"), m_service->url(QStringLiteral("/img/5.png")));
        details.insert(QStringLiteral("data"), data);
        FakeResponse held = FakeResponse::json(details);
        held.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/details"), held);
        auto *info = new CourseInfoPage(app(), 5, m_service->url(QStringLiteral("/img/5.png")));
        nav.push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(m_service->heldCount(), 1);
        QTest::qWait(500);
        m_harness.shoot(language + QStringLiteral("-course-info-skeleton"));
        m_service->releaseHeld();
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);
        QTest::qWait(500);
        m_harness.shoot(language + QStringLiteral("-course-info"));

        // Sections: placeholders, then the lists; the worksheet tab is empty.
        QJsonArray sectionData;
        for (int i = 1; i <= 8; ++i)
            sectionData.append(
                QJsonObject{{QStringLiteral("identifier"), i},
                            {QStringLiteral("sectionName"), QStringLiteral("الوحدة %1").arg(i)},
                            {QStringLiteral("sectionContent"), 3 + i}});
        FakeResponse sections = FakeResponse::json(QJsonObject{{QStringLiteral("data"), sectionData}});
        sections.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/sections"), sections);
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray()}}));
        info->openSections(0);
        auto *sectionPage = qobject_cast<CourseSectionPage *>(nav.top());
        QVERIFY(sectionPage);
        QTRY_COMPARE(m_service->heldCount(), 1);
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-sections-loading"));
        m_service->releaseHeld();
        QTRY_COMPARE(sectionPage->videoState(), LoadStatus::Loaded);
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-sections"));
        sectionPage->setCurrentTab(1);
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-sections-worksheets-empty"));
        nav.pop();
        nav.pop();

        // Failure view.
        m_service->on("GET", QStringLiteral("/course/6/details"), FakeResponse::withStatus(503));
        auto *failing = new CourseInfoPage(app(), 6, std::nullopt);
        nav.push(failing, QStringLiteral("course-info"));
        QTRY_COMPARE(failing->viewState(), LoadStatus::Failed);
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-course-info-failure"));

        // The searching dialog.
        nav.push(new SearchingDialog, QStringLiteral("searching"));
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-searching"));
    }
};

QIRO_GUI_TEST_MAIN(TestCatalogueViews)
#include "tst_catalogueviews.moc"

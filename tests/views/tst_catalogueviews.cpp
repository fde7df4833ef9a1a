#include "app/my_app.h"
#include "language/translations.h"
#include "model/filter_list_data.h"
#include "screens/all_courses_screen.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_screen.h"
#include "screens/filters_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/screen_routes.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "support/view_harness.h"
#include "ui/network_factory.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <limits>

using namespace qiro;
using namespace qiro::test;

namespace {

// The wallet and account tabs beside the catalogue have views and tests of their own.
bool belongsToOtherTab(const QString &message)
{
    // The test is a plain substring search in the message, so a warning that does not mention this
    // folder is not matched, wherever it arose.
    return message.contains(QLatin1String("/bottom_nav_screens/"));
}

// Reads a JSON object from the catalogue fixtures. A file that cannot be opened and a document
// that is not an object both give an empty object, so a bad fixture shows up later as missing
// fields in the screen under test.
QJsonObject fixture(const QString &name)
{
    // The macro must expand to a string literal, because it is joined to the folder name at
    // compile time.
    QFile file(QStringLiteral(QIRO_TEST_FIXTURES "/catalogue/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A picture the fake service hands out: a coloured card with a number, as a PNG.
QByteArray picture(int number)
{
    QImage image(480, 320, QImage::Format_RGB32);
    // The remainder picks the card's colour: 7 gives index 3, 5 gives index 1. The number must not
    // be negative, or the index would fall outside the array.
    const QColor colours[] = {QColor("#FF7000"), QColor("#3A5160"), QColor("#8BC34A"), QColor("#5C6BC0")};
    image.fill(colours[number % 4]);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Counts files in the image cache at any depth; a folder that does not exist counts as 0, so it
// can be polled before the first picture is stored.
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

// The colour most pixels of `image` have: the background a text is drawn on.
QColor commonestColour(const QImage &image)
{
    // Exact colours are counted, so antialiased edges split into many small groups while the flat
    // background stays one large group. Where two colours are equally common, the hash's order
    // decides.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    return QColor::fromRgb(commonest);
}

// Sums the differences of the three channels and ignores alpha: 0 for equal colours, 3 * 255 = 765
// between black and white.
int colourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The smallest rectangle holding every pixel of `image` that is not `background`.
QRect inkBounds(const QImage &image, QColor background)
{
    // Starts as a null rectangle, which uniting replaces by the first ink pixel's own rectangle.
    // An image without ink therefore gives a null rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Differences up to 24 count as background, so the faintest antialiased pixels do not
            // widen the bounds.
            if (colourDistance(image.pixel(x, y), background.rgb()) > 24)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// How much ink each pixel of `image` carries: its difference from `background`, 0 to 765.
struct InkMap
{
    int width = 0;
    int height = 0;
    // Stored row by row: with a width of 10, the pixel at x 3, y 2 is entry 2 * 10 + 3 = 23.
    QList<int> ink;

    [[nodiscard]] int at(int x, int y) const { return ink.at(y * width + x); }
};
InkMap inkMap(const QImage &image, QColor background)
{
    // The product is computed as qsizetype so that it cannot overflow int, and the list is created
    // at full size so that the loop can assign by index.
    InkMap map{image.width(), image.height(), QList<int>(qsizetype(image.width()) * image.height())};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            map.ink[y * map.width + x] = colourDistance(image.pixel(x, y), background.rgb());
    }
    return map;
}

// Where `needle` lies best over `haystack` (the least summed difference of ink), and the largest
// difference of one pixel there: small where the same glyphs are drawn in the same places, large
// where a glyph is missing or stands elsewhere.
struct Match
{
    // The needle's top left pixel in the haystack's coordinates.
    QPoint at;
    int largestDifference = 765;
};
// Tries each place where the needle fits entirely and keeps the one with the smallest sum. The
// needle must not be larger than the haystack: no place would be tried then, and the last loop
// would read outside it. findDrawn() skips such images beforehand.
Match bestMatch(const InkMap &haystack, const InkMap &needle)
{
    Match best;
    qint64 bestSum = std::numeric_limits<qint64>::max();
    for (int top = 0; top + needle.height <= haystack.height; ++top) {
        for (int left = 0; left + needle.width <= haystack.width; ++left) {
            qint64 sum = 0;
            // Gives up a place as soon as its sum reaches the best so far, which spares most of
            // the work once a good place is known. The comparison is strict, so of equal places
            // the topmost, then leftmost, wins.
            for (int y = 0; y < needle.height && sum < bestSum; ++y) {
                for (int x = 0; x < needle.width; ++x)
                    sum += qAbs(haystack.at(left + x, top + y) - needle.at(x, y));
            }
            if (sum < bestSum) {
                bestSum = sum;
                best.at = QPoint(left, top);
            }
        }
    }
    // The sum chooses the place, but the largest single difference judges it: one missing small
    // glyph adds little to the sum of a long line, yet leaves pixels that are far apart.
    best.largestDifference = 0;
    for (int y = 0; y < needle.height; ++y) {
        for (int x = 0; x < needle.width; ++x)
            best.largestDifference =
                qMax(best.largestDifference,
                     qAbs(haystack.at(best.at.x() + x, best.at.y() + y) - needle.at(x, y)));
    }
    return best;
}

// The same text drawn at nearly the same fraction of a pixel differs by less than this at any
// pixel (white on orange is 331 apart); a glyph that is missing or drawn elsewhere, by more.
constexpr int kLargestEdgeDifference = 150;

// The item's whole box in window coordinates, including parts without ink.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestCatalogueViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;

    // Valid only while the harness is running: not before startWindow(), nor between a reset and
    // the next start.
    MyApp &app() { return *m_harness.app(); }
    // Picture requests that reached the service. A picture served from the disk cache does not
    // raise it, which is what the restart test relies on.
    int m_imageRequests = 0;

    static QStringList courseNames()
    {
        return {QStringLiteral("الرياضيات"),     QStringLiteral("الفيزياء"),
                QStringLiteral("الكيمياء"),      QStringLiteral("الأحياء"),
                QStringLiteral("اللغة العربية"), QStringLiteral("English Language")};
    }
    // The name of the course of tile `index` of catalogue().
    static QString courseName(int index) { return courseNames().at((index + 1) % courseNames().size()); }

    QJsonObject catalogue(int count) const
    {
        QJsonArray data;
        const QStringList names = courseNames();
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

    // `text` drawn alone, as `like` draws its text (same font and colour) on `background`, cut
    // down to its ink with a margin of 2 pixels; once for each fraction of a pixel that a text
    // may start at. Drawn in the window itself, so that it is drawn exactly as the views are.
    QList<QImage> drawnAlone(const QString &text, const QQuickItem *like, QColor background)
    {
        // The probe is built from inline QML in the harness's own engine; its padding of 20 pixels
        // on each side leaves room for the shift and for the margin around the ink.
        QQmlComponent component(m_harness.engine());
        component.setData(R"qml(
            import QtQuick
            Rectangle {
                property alias label: label
                property real shiftX
                property real shiftY
                width: label.implicitWidth + 40
                height: label.implicitHeight + 40
                z: 10000
                Text { id: label; x: 20 + parent.shiftX; y: 20 + parent.shiftY; textFormat: Text.PlainText }
            })qml",
                          QUrl(QStringLiteral("qrc:/qiro/Qiro/tests/DrawnAlone.qml")));
        // Owns the probes. Setting a parent item below makes them visible but passes no ownership,
        // so they leave the window when this function returns.
        std::vector<std::unique_ptr<QObject>> probes;
        qreal top = 0;
        qreal left = 0;
        // Glyph edges are antialiased differently at different fractions of a pixel, so 4 vertical
        // times 8 horizontal starts give 32 probes. For example, stepX 3 and stepY 1 shift the
        // text by 0.375 and 0.25.
        for (int stepY = 0; stepY < 4; ++stepY) {
            for (int stepX = 0; stepX < 8; ++stepX) {
                const qreal shiftX = stepX / 8.0;
                const qreal shiftY = stepY / 4.0;
                probes.emplace_back(component.create());
                auto *probe = qobject_cast<QQuickItem *>(probes.back().get());
                // An empty list tells findDrawn() that there is nothing to compare with.
                if (!probe)
                    return {};
                probe->setProperty("color", background);
                probe->setProperty("shiftX", shiftX);
                probe->setProperty("shiftY", shiftY);
                auto *label = probe->property("label").value<QQuickItem *>();
                // `like` must have font and color properties, as a Text has; a container without
                // them needs a text inside it passed instead.
                label->setProperty("font", like->property("font"));
                label->setProperty("color", like->property("color"));
                label->setProperty("text", text);
                // The probes are stacked in columns so that none covers another. The size depends
                // on the text and font, so it is read only after these are set. All probes hold
                // the same text, so the current one's width serves as the column's width.
                if (top + probe->height() > m_harness.window()->height()) {
                    top = 0;
                    left += probe->width();
                }
                probe->setPosition(QPointF(left, top));
                top += probe->height();
                probe->setParentItem(m_harness.window()->contentItem());
            }
        }
        // The probes must have been rendered before the window is grabbed.
        QTest::qWait(100);
        // One grab serves all 32 probes. Scene coordinates are used directly as image coordinates,
        // which holds at a device pixel ratio of 1.
        const QImage window = m_harness.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        QList<QImage> drawn;
        for (const auto &object : probes) {
            const QImage probe =
                window.copy(sceneRect(qobject_cast<QQuickItem *>(object.get())).toAlignedRect());
            // The margin keeps a frame of background around the ink, so that extra ink right
            // beside the text in the page also counts as a difference.
            drawn << probe.copy(inkBounds(probe, background).adjusted(-2, -2, 2, 2));
        }
        return drawn;
    }

    // Where `text`, drawn alone like the text `like` (by default `item` itself), is found in what
    // `item` draws (in the item's own units), or nothing when `item` does not draw it so.
    std::optional<QRect> findDrawn(const QString &text, const QQuickItem *item,
                                   const QQuickItem *like = nullptr)
    {
        // Grabbed before drawnAlone() lays its probes over the page, which would otherwise hide
        // the item.
        const QImage window = m_harness.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        // Three pixels more on each side give room for the needle's margin when the ink touches
        // the item's edge. The result is converted back: for an item at scene x 100 the area
        // starts at 97, and a match at column 13 gives 13 + 97 - 100 + 2 = 12 in the item.
        const QRect area = sceneRect(item).toAlignedRect().adjusted(-3, -3, 3, 3);
        const QImage drawn = window.copy(area);
        // Works as long as the background covers more of the area than any other single colour;
        // the probes are then drawn on the same colour.
        const QColor background = commonestColour(drawn);
        const InkMap drawnInk = inkMap(drawn, background);
        std::optional<Match> best;
        QSize size;
        // The fraction of a pixel at which the page drew its text is unknown, so all are tried and
        // the one with the smallest largest difference is kept.
        for (const QImage &alone : drawnAlone(text, like ? like : item, background)) {
            // bestMatch() needs a needle that fits. A text wider or higher than the item's area
            // cannot be drawn whole in it anyway.
            if (alone.isNull() || alone.width() > drawn.width() || alone.height() > drawn.height())
                continue;
            const Match match = bestMatch(drawnInk, inkMap(alone, background));
            if (!best || match.largestDifference < best->largestDifference) {
                best = match;
                size = alone.size();
            }
        }
        // No probe could be created, or none fitted.
        if (!best)
            return std::nullopt;
        // The log gives the distance of the nearest miss, which tells a slight rendering
        // difference from a text that is absent.
        if (best->largestDifference > kLargestEdgeDifference) {
            qInfo("\"%s\" is not drawn as alone: at best %d apart at one pixel", qPrintable(text),
                  best->largestDifference);
            return std::nullopt;
        }
        // The ink starts 2 pixels in.
        return QRect(best->at + area.topLeft() - sceneRect(item).topLeft().toPoint() + QPoint(2, 2),
                     size - QSize(4, 4));
    }

    // Each of `runs` is drawn in the one-line text `item` as it is drawn alone, and they follow one
    // another in the reading direction from the line's start.
    void verifyReadingOrder(const QQuickItem *item, const QStringList &runs, bool rightToLeft)
    {
        // QRect::right() is the last pixel inside, hence the 1 added below. In an item 300 wide,
        // right-to-left ink ending at pixel 297 starts 300 - 298 = 2 from the line's start.
        QList<int> starts; // how far each run starts from the line's start
        for (const QString &run : runs) {
            // The item serves as its own model for font and colour, so it has to be a text item. A
            // failed check leaves only this helper; a caller that goes on afterwards must ask
            // QTest::currentTestFailed().
            const std::optional<QRect> at = findDrawn(run, item);
            QVERIFY2(at, qPrintable(QStringLiteral("\"%1\" is not drawn as it is alone").arg(run)));
            starts << (rightToLeft ? int(item->width()) - (at->right() + 1) : at->left());
        }
        // Four pixels allow for the blank space a glyph may have beside its ink. `runs` must hold
        // at least one text.
        QVERIFY2(qAbs(starts.first()) <= 4, "the line starts at the reading direction's start");
        for (qsizetype i = 1; i < starts.size(); ++i)
            QVERIFY2(starts.at(i - 1) < starts.at(i),
                     qPrintable(runs.at(i) + QStringLiteral(" comes too early")));
    }

    // Starts the harness and passes the class bar's answer to the application's records before a
    // test builds any screen. When the harness does not start, app() is left alone, since it
    // dereferences the harness's application.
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
        // Runs once for the whole class. A Qt Quick Controls style has to be chosen before QML
        // that uses the controls is loaded, so this cannot wait for the first window.
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(belongsToOtherTab);
    }

    void init()
    {
        // The collector is installed once for all rows, so messages from before this row are
        // dropped here.
        m_warnings.clear();
        m_imageRequests = 0;
        m_service = std::make_unique<FakeService>();
        // The service has to be listening before it is installed as the API and before its URLs
        // are put into answers. A failure here makes Qt Test skip the row's test function.
        QVERIFY(m_service->start());
        m_service->installAsApi();
        // Draws pictures on demand, so no test registers them one by one. The last part of the
        // path gives the number: /api/img/t2.png becomes t2.png, then 2. A name without a number
        // would be drawn as 0.
        m_service->setFallback([this](const RecordedRequest &request) {
            if (request.path.startsWith(QStringLiteral("/api/img/"))) {
                ++m_imageRequests;
                QString name = request.path.section(QLatin1Char('/'), -1);
                name.remove(QStringLiteral(".png")).remove(QLatin1Char('t'));
                FakeResponse response = FakeResponse::raw(picture(name.toInt()), "image/png");
                // Marks the picture as fresh for a day, so the disk cache may answer without
                // asking the service again. Without it the restart test could see new requests.
                response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=86400")));
                return response;
            }
            // Other paths that reach the fallback get an error, so a test must register the
            // answers its screens need.
            return FakeResponse::withStatus(404);
        });
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
    }

    void cleanup()
    {
        // The window goes first, while the service its screens talk to still exists. Warnings are
        // compared last, so those logged during the teardown also fail the row.
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Both reading directions are combined with a wide and a narrow window, because the
    // catalogue's layout depends on both.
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
        // The row's name becomes part of the picture's name, as in catalogue-ar-wide-ads, so rows
        // do not overwrite one another's shots.
        const QString tag = QStringLiteral("catalogue-") + QString::fromLatin1(QTest::currentDataTag());
        startWindow(language, size);
        Navigator &nav = *app().navigator();
        AdsListData ad;
        ad.type = QStringLiteral("1");
        ad.visible = true;
        ad.text1 = QStringLiteral("عرض رمضان");
        ad.text2 = QStringLiteral("اشترك في كل المواد بنصف السعر حتى نهاية الشهر.");
        ad.adsImage = m_service->url(QStringLiteral("/img/7.png"));
        // The ad and the popup setting must be in place before the home screen is shown, as the
        // popup opens without further action by the test.
        app().records().adsList = {ad};
        savePopupAds(true);

        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(14)), signedOutUser(), 0);
        nav.push(home, QStringLiteral("home"));
        // Route names run from the bottom of the stack to the top, so the popup lies over the home
        // screen.
        QTRY_COMPARE(nav.routeNames(), QStringList({"home", "ads-popup"}));
        QTest::qWait(1800);
        m_harness.shoot(tag + QStringLiteral("-ads"));
        // Takes away the popup, leaving the home screen for the following shots.
        nav.pop();
        QTest::qWait(400);
        m_harness.shoot(tag);

        auto *page = qobject_cast<AllCoursePage *>(home->catalogueTab());
        QVERIFY(page);
        // Of the 14 courses, 1, 4, 7, 10 and 13 carry class 2, since 1 + i % 3 is 2 for them.
        page->selectClass(2);
        QTest::qWait(300);
        m_harness.shoot(tag + QStringLiteral("-chip"));

        // A search that gets an HTTP error: the tiles stay and the message bar says so.
        const int shown = page->courseCount();
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::withStatus(500));
        // The count was taken after the chip was chosen, so the comparison below is with the tiles
        // on screen just before the search.
        page->search();
        QQuickItem *root = m_harness.window()->contentItem();
        QTRY_VERIFY(findItemIf(root, [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() ==
                                            Translations::text(QStringLiteral("course_search_failed"));
        }));
        // The failed search must leave no other route on the stack, neither a dialog nor a result
        // screen.
        QCOMPARE(nav.routeNames(), QStringList({"home"}));
        QCOMPARE(page->courseCount(), shown);
        QTest::qWait(300);
        m_harness.shoot(tag + QStringLiteral("-search-failed"));
    }

    void imagesComeFromTheDiskCacheAfterARestart()
    {
        // Starts from an empty cache; pictures left by an earlier run would keep the request count
        // below 6.
        QDir(ui::NetworkFactory::cacheDirectory()).removeRecursively();
        startWindow(QStringLiteral("en"), QSize(1280, 720));
        // Keeps the ad popup away from the catalogue.
        savePopupAds(false);
        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0);
        app().navigator()->push(home, QStringLiteral("home"));
        // Four course pictures and two teachers' pictures.
        QTRY_COMPARE_WITH_TIMEOUT(m_imageRequests, 6, 20000);
        // Gives a surplus request time to arrive, so that the count kept for the second run is
        // settled.
        QTest::qWait(300);
        const int firstRun = m_imageRequests;
        // Files may be written after the answers have arrived, so the folder is polled.
        QTRY_VERIFY(countImageCacheFiles() >= 4);

        // The program starts again: a new engine, the same cache folder.
        m_harness.reset();
        startWindow(QStringLiteral("en"), QSize(1280, 720));
        savePopupAds(false);
        auto *again =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0);
        app().navigator()->push(again, QStringLiteral("home"));
        // That no request comes cannot be polled for, so the test waits a fixed second. The
        // service and its counter were kept across the restart, so the total must still be that of
        // the first run.
        QTest::qWait(1000);
        QCOMPARE(m_imageRequests, firstRun);
    }

    // The tile's picture flies to the course screen, and the course screen's own picture is
    // shown again once it lands (never left hidden).
    void tilePictureFliesToTheCourseScreen()
    {
        startWindow(QStringLiteral("en"), QSize(1366, 768));
        savePopupAds(false);
        // The fixture's picture is replaced by the URL course 1 has in the catalogue, so that the
        // tile and the course screen show the same source at the end.
        QJsonObject details = fixture("course_details.json");
        QJsonObject data = details.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("courseImage"), m_service->url(QStringLiteral("/img/1.png")));
        details.insert(QStringLiteral("data"), data);
        m_service->on("GET", QStringLiteral("/course/1/details"), FakeResponse::json(details));
        Navigator &nav = *app().navigator();
        nav.push(new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0),
                 QStringLiteral("home"));
        QQuickItem *tile = nullptr;
        // The tile is created some time after the push, so the search is repeated until it
        // succeeds; the assignment inside the macro keeps the item found.
        QTRY_VERIFY((tile = findItem(m_harness.window()->contentItem(), "CourseListView", {}, 0)) != nullptr);
        auto *tilePicture = tile->property("picture").value<QQuickItem *>();
        QVERIFY(tilePicture);
        // The flight is tested with a loaded picture, so the tile's image must be ready before the
        // click.
        QTRY_COMPARE_WITH_TIMEOUT(tilePicture->property("status").toInt(), 1 /* Image.Ready */, 20000);
        QTest::qWait(1200); // the grid's entrance

        QQuickItem *flyer = findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("heroFlyer"));
        QVERIFY(flyer);
        QVERIFY(!flyer->isVisible());
        // Emits the tile's signal directly instead of sending a mouse event. The route is compared
        // at once, without waiting, so the push has to happen within this call.
        QMetaObject::invokeMethod(tile, "clicked");
        QCOMPARE(nav.routeNames().last(), QStringLiteral("course-info"));
        // Seeing the flyer appear and then disappear proves that a flight took place; checking
        // only the end would also pass if none had started.
        QTRY_VERIFY_WITH_TIMEOUT(flyer->isVisible(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!flyer->isVisible(), 3000);
        QQuickItem *landed =
            findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("coursePicture"));
        QVERIFY(landed);
        // A picture left transparent after the flight would be found above but fail here.
        QCOMPARE(landed->opacity(), 1.0);
        QCOMPARE(landed->property("source").toUrl(), tilePicture->property("source").toUrl());
    }

    // A description with an Arabic and an English paragraph, a breadcrumb of Arabic and English
    // names and an English teacher's name: each paragraph and each name is drawn as it is drawn
    // alone (in its own direction), the paragraphs aligned to their own start, the names one after
    // the other in the language's reading direction.
    void mixedTextsKeepTheirOwnDirections_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void mixedTextsKeepTheirOwnDirections()
    {
        QFETCH(QString, language);
        startWindow(language, QSize(1366, 768));
        const QString arabic = QStringLiteral("مقدمة في الميكانيكا والكهرباء.");
        const QString english = QStringLiteral("The complete course, with 40 worked examples.");
        const QStringList names{QStringLiteral("المساق العلمي"), QStringLiteral("Grade 3"),
                                QStringLiteral("Physics 1 (Advanced)")};
        const QString teacher = QStringLiteral("Dr. Mona Ali.");
        QJsonObject details = fixture("course_details.json");
        QJsonObject data = details.value(QStringLiteral("data")).toObject();
        // No picture is needed for the text checks, so neither the answer nor the page's
        // constructor supplies one.
        data.insert(QStringLiteral("courseImage"), QJsonValue::Null);
        // The line break makes two paragraphs of opposite directions in one description.
        data.insert(QStringLiteral("details"), arabic + QStringLiteral("\n") + english);
        data.insert(QStringLiteral("pathName"), names.at(0));
        data.insert(QStringLiteral("className"), names.at(1));
        data.insert(QStringLiteral("courseName"), names.at(2));
        data.insert(QStringLiteral("teacherData"), QJsonObject{{QStringLiteral("name"), teacher}});
        details.insert(QStringLiteral("data"), data);
        m_service->on("GET", QStringLiteral("/course/8/details"), FakeResponse::json(details));
        auto *info = new CourseInfoPage(app(), 8, std::nullopt);
        app().navigator()->push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);
        QTest::qWait(500);
        m_harness.shoot(language + QStringLiteral("-course-info-mixed"));
        QQuickItem *root = m_harness.window()->contentItem();

        // The description: Arabic first, at the right; English under it, at the left.
        QQuickItem *description = findItem(root, nullptr, QStringLiteral("description"));
        QVERIFY(description);
        // Drawn like the description's texts: the first of them, whichever paragraph it holds.
        QQuickItem *descriptionText = findItemIf(
            description, [](QQuickItem *item) { return item->inherits("QQuickText") && item->isVisible(); });
        QVERIFY(descriptionText);
        // The description is searched as a whole, but font and colour come from the text inside
        // it.
        const std::optional<QRect> arabicAt = findDrawn(arabic, description, descriptionText);
        const std::optional<QRect> englishAt = findDrawn(english, description, descriptionText);
        QVERIFY2(arabicAt, "the Arabic paragraph is not drawn as it is alone");
        QVERIFY2(englishAt, "the English paragraph is not drawn as it is alone");
        // The order and the two edges are the same in both rows: a paragraph's alignment follows
        // its own script, not the window's language.
        QVERIFY(arabicAt->bottom() < englishAt->top());
        QVERIFY2(qAbs(englishAt->left()) <= 4, "the English paragraph starts at the left");
        QVERIFY2(qAbs(arabicAt->right() + 1 - description->width()) <= 4,
                 "the Arabic paragraph starts at the right");

        // The breadcrumb and the teacher's line: their texts one after the other in reading order,
        // each as it is drawn alone.
        const bool rightToLeft = language == QLatin1String("ar");
        QQuickItem *breadcrumb = findItem(root, nullptr, QStringLiteral("breadcrumb"));
        QVERIFY(breadcrumb);
        verifyReadingOrder(breadcrumb, names, rightToLeft);
        // The helper's failed checks return only from the helper, so without this the test would
        // go on to the teacher's line.
        if (QTest::currentTestFailed())
            return;
        QQuickItem *teacherLine = findItem(root, nullptr, QStringLiteral("teacherLine"));
        QVERIFY(teacherLine);
        verifyReadingOrder(teacherLine, {Translations::text(QStringLiteral("teacher")), teacher},
                           rightToLeft);
    }

    // An advertisement whose text is an Arabic line and its English one: each is drawn as it is
    // drawn alone, the English one ending in its full stop, under the Arabic one.
    void advertisementParagraphsKeepTheirOwnDirections_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void advertisementParagraphsKeepTheirOwnDirections()
    {
        QFETCH(QString, language);
        startWindow(language, QSize(1366, 768));
        const QString arabic = QStringLiteral("كل الدروس بالفيديو في مكان واحد.");
        const QString english = QStringLiteral("Every lesson on video, in one place.");
        AdsListData ad;
        ad.type = QStringLiteral("1");
        ad.visible = true;
        ad.text1 = QStringLiteral("عرض رمضان\nRamadan offer");
        ad.text2 = arabic + QStringLiteral("\n") + english;
        app().records().adsList = {ad};
        savePopupAds(true);
        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(14)), signedOutUser(), 0);
        app().navigator()->push(home, QStringLiteral("home"));
        QTRY_COMPARE(app().navigator()->routeNames(), QStringList({"home", "ads-popup"}));
        QTest::qWait(1800); // the popup's entrance
        m_harness.shoot(language + QStringLiteral("-ads-mixed"));
        QQuickItem *body = findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("adsBody"));
        QVERIFY(body);
        QQuickItem *bodyText = findItemIf(
            body, [](QQuickItem *item) { return item->inherits("QQuickText") && item->isVisible(); });
        QVERIFY(bodyText);
        const std::optional<QRect> arabicAt = findDrawn(arabic, body, bodyText);
        const std::optional<QRect> englishAt = findDrawn(english, body, bodyText);
        QVERIFY2(arabicAt, "the Arabic line is not drawn as it is alone");
        QVERIFY2(englishAt, "the English line is not drawn as it is alone");
        QVERIFY(arabicAt->bottom() < englishAt->top());
    }

    // The search field's menu: copy, cut, paste and select all on the field's text, named in the
    // language of the window; its edits are the search text. Enter in the field, and the menu,
    // start no search.
    void searchFieldMenu_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void searchFieldMenu()
    {
        QFETCH(QString, language);
        startWindow(language, QSize(1366, 768));
        savePopupAds(false);
        Navigator &nav = *app().navigator();
        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(4)), signedOutUser(), 0);
        nav.push(home, QStringLiteral("home"));
        auto *page = qobject_cast<AllCoursePage *>(home->catalogueTab());
        QVERIFY(page);
        QQuickWindow *window = m_harness.window();
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = findItem(window->contentItem(), nullptr, QStringLiteral("searchField"))) !=
                    nullptr);
        QTest::qWait(300);
        const QPoint onField = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, onField);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char key : QByteArrayLiteral("Physics 2"))
            QTest::keyClick(window, key);
        QCOMPARE(page->searchText(), QStringLiteral("Physics 2"));

        // Searches ask for the course list; pictures may still be on their way meanwhile.
        const auto searches = [this] {
            const QList<RecordedRequest> requests = m_service->requests();
            return std::count_if(requests.cbegin(), requests.cend(), [](const RecordedRequest &request) {
                return request.path.endsWith(QStringLiteral("/all-courses"));
            });
        };
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Enter);

        QObject *menu = field->findChild<QObject *>(QStringLiteral("searchFieldMenu"));
        QVERIFY(menu);
        // Opens the menu with the right button on the field and gives its entry `name`.
        const auto openMenu = [&](const char *name) -> QQuickItem * {
            QTest::mouseClick(window, Qt::RightButton, {}, onField);
            if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }))
                return nullptr;
            return findItem(window->contentItem(), nullptr, QString::fromLatin1(name));
        };
        const auto closeMenu = [&] {
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menu->property("visible").toBool());
        };
        const auto choose = [&](const char *name) {
            QQuickItem *entry = openMenu(name);
            QVERIFY(entry);
            QVERIFY2(entry->isEnabled(), name);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
            QTRY_VERIFY(!menu->property("visible").toBool());
        };

        // Four entries in the window's language, each named so for assistive technology.
        const struct
        {
            const char *name;
            const char *key;
        } entries[] = {{"searchFieldCopy", "course_search_copy"},
                       {"searchFieldCut", "course_search_cut"},
                       {"searchFieldPaste", "course_search_paste"},
                       {"searchFieldSelectAll", "course_search_select_all"}};
        for (const auto &entry : entries) {
            QQuickItem *item = openMenu(entry.name);
            QVERIFY2(item, entry.name);
            const QString text = Translations::text(QString::fromLatin1(entry.key));
            QVERIFY(!text.startsWith(QStringLiteral("** ")));
            QCOMPARE(item->property("text").toString(), text);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), text);
            QCOMPARE(accessible->role(), QAccessible::MenuItem);
            closeMenu();
        }
        // Nothing is selected yet: nothing to copy or cut.
        QVERIFY(!openMenu("searchFieldCopy")->isEnabled());
        QVERIFY(!findItem(window->contentItem(), nullptr, QStringLiteral("searchFieldCut"))->isEnabled());
        m_harness.shoot(language + QStringLiteral("-search-menu"));
        closeMenu();

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        choose("searchFieldSelectAll");
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("Physics 2"));
        choose("searchFieldCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Physics 2"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("Physics 2"));
        choose("searchFieldCut");
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(page->searchText(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Physics 2"));
        choose("searchFieldPaste");
        QCOMPARE(field->property("text").toString(), QStringLiteral("Physics 2"));
        QCOMPARE(page->searchText(), QStringLiteral("Physics 2"));

        // Shift+F10 in the field opens the same menu.
        QTest::mouseClick(window, Qt::LeftButton, {}, onField);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Escape closes the menu and nothing else: the main screen's back action (which would
        // offer to leave the program) stays out of it, and the field has the keyboard again.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(!findItemIf(window->contentItem(), [](QQuickItem *item) {
            return item->isVisible() &&
                   item->property("text").toString() == Translations::text(QStringLiteral("exit_the_app"));
        }));
        QTRY_VERIFY(field->hasActiveFocus());

        QTest::qWait(300);
        QCOMPARE(searches(), 0);
        QCOMPARE(nav.routeNames(), QStringList({"home"}));
    }

private:
    // The main screen with the catalogue of `count` courses, no advertisement, the first tile drawn
    // and its entrance over.
    AllCoursePage *openCatalogue(const QString &language, int count)
    {
        startWindow(language, QSize(1366, 768));
        savePopupAds(false);
        auto *home =
            new NavigationHomeScreen(app(), RequestResult::fromJson(catalogue(count)), signedOutUser(), 0);
        app().navigator()->push(home, QStringLiteral("home"));
        if (!QTest::qWaitFor([this] {
                return findItem(m_harness.window()->contentItem(), "CourseListView", {}, 0) != nullptr;
            }))
            return nullptr;
        QTest::qWait(1700);
        // What a screen reader hears is what these tests check.
        QAccessible::setActive(true);
        return qobject_cast<AllCoursePage *>(home->catalogueTab());
    }

    // Presses Tab until `name` has the keyboard's focus; false after `limit` presses.
    bool tabTo(const QString &name, int limit = 20)
    {
        QQuickWindow *window = m_harness.window();
        for (int i = 0; i < limit; ++i) {
            if (accessibleName(window->activeFocusItem()) == name)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return accessibleName(window->activeFocusItem()) == name;
    }

    static QString text(const char *key) { return Translations::text(QString::fromLatin1(key)); }

    static void addLanguageRows()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

private Q_SLOTS:
    // A student without a mouse reaches every control of the main screen in the order it reads:
    // the tabs, the search field and its button, the chips (on the chosen one), the filter
    // button, the grid (on a tile in sight) and round again; Shift+Tab goes the same way back.
    // The keyboard's ring shows on each.
    void tabGoesThroughTheCatalogueInReadingOrder_data() { addLanguageRows(); }
    void tabGoesThroughTheCatalogueInReadingOrder()
    {
        QFETCH(QString, language);
        AllCoursePage *page = openCatalogue(language, 6);
        QVERIFY(page);
        QQuickWindow *window = m_harness.window();
        // The main screen's keyboard starts on the selected tab.
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("courses"));

        const QString allChip =
            page->classChips().first().toMap().value(QStringLiteral("className")).toString();
        const QStringList order{text("bottom_navigation_wallet"),
                                text("bottom_navigation_my_account"),
                                text("course_search"),
                                text("course_search_button"),
                                allChip,
                                text("filter"),
                                courseName(0),
                                text("courses")};
        QStringList heard;
        for (int i = 0; i < order.size(); ++i) {
            heard += pressAndHear(window, Qt::Key_Tab, 1);
            if (!window->activeFocusItem()->inherits("QQuickTextField"))
                QVERIFY2(focusRingShown(window), qPrintable(heard.last()));
            // Pictures of the ring once the style's own focus effects have settled.
            if (heard.last() == courseName(0) || heard.last() == allChip) {
                QTest::qWait(700);
                m_harness.shoot(language + (heard.last() == allChip ? QStringLiteral("-focus-chip")
                                                                    : QStringLiteral("-focus-tile")));
            }
        }
        QCOMPARE(heard, order);

        QStringList back = order;
        std::reverse(back.begin(), back.end());
        back.removeFirst();
        back << text("courses");
        QCOMPARE(pressAndHear(window, Qt::Key_Backtab, int(back.size())), back);
    }

    // The arrow keys go from tile to tile as the grid is drawn (in Arabic the first tile is at the
    // right, so Left goes on to the next one), and Enter, Return or Space open the course of the
    // tile that has the focus, as a click does.
    void arrowKeysOpenTheCourseOfATile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("tile");
        QTest::newRow("en, right, return")
            << QStringLiteral("en") << QList<int>{Qt::Key_Right} << int(Qt::Key_Return) << 1;
        QTest::newRow("ar, left, space")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Left} << int(Qt::Key_Space) << 1;
        QTest::newRow("ar, right at the first tile, enter")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Right} << int(Qt::Key_Enter) << 0;
        QTest::newRow("en, down, space")
            << QStringLiteral("en") << QList<int>{Qt::Key_Down} << int(Qt::Key_Space) << 4;
        QTest::newRow("ar, down and right, return")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Down, Qt::Key_Right} << int(Qt::Key_Return) << 3;
        QTest::newRow("en, right, left, enter")
            << QStringLiteral("en") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
            << int(Qt::Key_Enter) << 1;
    }
    void arrowKeysOpenTheCourseOfATile()
    {
        QFETCH(QString, language);
        QFETCH(QList<int>, keys);
        QFETCH(int, press);
        QFETCH(int, tile);
        AllCoursePage *page = openCatalogue(language, 8);
        QVERIFY(page);
        QQuickWindow *window = m_harness.window();
        QVERIFY(tabTo(courseName(0)));
        for (const int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        QCOMPARE(accessibleName(window->activeFocusItem()), courseName(tile));
        QVERIFY(focusRingShown(window));
        QTest::keyClick(window, Qt::Key(press));
        Navigator &nav = *app().navigator();
        QCOMPARE(nav.routeNames(), QStringList({"home", "course-info"}));
        auto *info = qobject_cast<CourseInfoPage *>(nav.top());
        QVERIFY(info);
        QCOMPARE(info->courseId(), tile + 1);
    }

    // The chips: Tab comes in on the chosen one, the arrow keys go from chip to chip in the
    // direction they are drawn, Enter, Return or Space choose one; a screen reader hears which is
    // chosen.
    void arrowKeysChooseAClass_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("chip");
        QTest::newRow("en, right, return")
            << QStringLiteral("en") << QList<int>{Qt::Key_Right} << int(Qt::Key_Return) << 1;
        QTest::newRow("ar, left, space")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Left} << int(Qt::Key_Space) << 1;
        QTest::newRow("ar, left, left, right, enter")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Right}
            << int(Qt::Key_Enter) << 1;
        QTest::newRow("en, right, right, space")
            << QStringLiteral("en") << QList<int>{Qt::Key_Right, Qt::Key_Right} << int(Qt::Key_Space) << 2;
        QTest::newRow("ar, right at the first chip, return")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Right} << int(Qt::Key_Return) << 0;
    }
    void arrowKeysChooseAClass()
    {
        QFETCH(QString, language);
        QFETCH(QList<int>, keys);
        QFETCH(int, press);
        QFETCH(int, chip);
        AllCoursePage *page = openCatalogue(language, 8);
        QVERIFY(page);
        QQuickWindow *window = m_harness.window();
        const auto chipName = [page](int index) {
            return page->classChips().at(index).toMap().value(QStringLiteral("className")).toString();
        };
        QVERIFY(tabTo(chipName(0)));
        for (const int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        QCOMPARE(accessibleName(window->activeFocusItem()), chipName(chip));
        QTest::keyClick(window, Qt::Key(press));
        const int chosen = page->classChips().at(chip).toMap().value(QStringLiteral("identifier")).toInt();
        QCOMPARE(page->selectedClass(), chosen);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(window->activeFocusItem());
        QVERIFY(node);
        QVERIFY(node->state().checked);
        QCOMPARE(app().navigator()->routeNames(), QStringList({"home"}));

        // Tab leaves the row and comes back to it on the chosen chip.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(accessibleName(window->activeFocusItem()), text("filter"));
        QTest::keyClick(window, Qt::Key_Backtab);
        QCOMPARE(accessibleName(window->activeFocusItem()), chipName(chip));
    }

    // A dialog over the catalogue takes the keyboard, keeps Tab to itself (the catalogue below is
    // out of reach) and, once closed by the keyboard, hands the focus back to the control the
    // student left, with its ring.
    void aDialogTakesTheFocusAndGivesItBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("closeKey");
        QTest::newRow("ar, return on ok") << QStringLiteral("ar") << int(Qt::Key_Return);
        QTest::newRow("en, space on ok") << QStringLiteral("en") << int(Qt::Key_Space);
        QTest::newRow("ar, escape") << QStringLiteral("ar") << int(Qt::Key_Escape);
        QTest::newRow("en, escape") << QStringLiteral("en") << int(Qt::Key_Escape);
    }
    void aDialogTakesTheFocusAndGivesItBack()
    {
        QFETCH(QString, language);
        QFETCH(int, closeKey);
        AllCoursePage *page = openCatalogue(language, 4);
        QVERIFY(page);
        QQuickWindow *window = m_harness.window();
        QVERIFY(tabTo(text("filter")));
        Navigator &nav = *app().navigator();
        nav.push(DialogMessage::message(QStringLiteral("course_search_failed")), QStringLiteral("message"));
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("ok"));
        QVERIFY(onTopRoute(window->activeFocusItem()));
        QVERIFY(focusRingShown(window));
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-focus-dialog"));
        // Tab stays in the dialog, whose only control is "ok".
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 3), QStringList(3, text("ok")));
        QCOMPARE(pressAndHear(window, Qt::Key_Backtab, 2), QStringList(2, text("ok")));

        QTest::keyClick(window, Qt::Key(closeKey));
        QTRY_COMPARE(nav.routeNames(), QStringList({"home"}));
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("filter"));
        QVERIFY(focusRingShown(window));
        QCOMPARE(page->selectedClass(), 0);
    }

    // The filters screen opened with the keyboard starts on its close button, goes through its two
    // fields and "apply", and hands the focus back to the filter button when Escape closes it.
    void theFiltersScreenByKeyboard_data() { addLanguageRows(); }
    void theFiltersScreenByKeyboard()
    {
        QFETCH(QString, language);
        AllCoursePage *page = openCatalogue(language, 4);
        QVERIFY(page);
        QQuickWindow *window = m_harness.window();
        QVERIFY(tabTo(text("filter")));
        QTest::keyClick(window, Qt::Key_Return);
        Navigator &nav = *app().navigator();
        QTRY_COMPARE(nav.routeNames(), QStringList({"home", "filters"}));
        auto *filters = qobject_cast<FiltersScreen *>(nav.top());
        QVERIFY(filters);
        QTRY_COMPARE(filters->loadState(), LoadStatus::Loaded);
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("progress_dialog_close"));
        // No path chosen yet: the class field is off, and Tab passes it by.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 2),
                 QStringList({text("select_curriculum"), text("apply")}));
        // Space opens the path field's list and Escape closes it, not the screen.
        QTest::keyClick(window, Qt::Key_Backtab);
        QQuickItem *pathField = window->activeFocusItem();
        QVERIFY(pathField && pathField->inherits("QQuickComboBox"));
        auto *pathList = pathField->property("popup").value<QObject *>();
        QVERIFY(pathList);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(pathList->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!pathList->property("visible").toBool());
        QCOMPARE(nav.routeNames(), QStringList({"home", "filters"}));
        QCOMPARE(filters->pathIndex(), 0);
        // Down in the path field chooses the first path, which opens the class field to Tab.
        QTRY_COMPARE(window->activeFocusItem(), pathField);
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(filters->classMenuEnabled());
        QCOMPARE(filters->pathIndex(), 1);
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 2), QStringList({text("select_class"), text("apply")}));
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-focus-filters-apply"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(nav.routeNames(), QStringList({"home"}));
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("filter"));
        QVERIFY(focusRingShown(window));
    }

    // The course screen and the sections by keyboard: the back button first, the boxes and
    // "join_to_course" open the sections on the tab they name, the section tabs switch with the
    // arrow keys (mirrored in Arabic) and Escape goes back.
    void theCourseAndItsSectionsByKeyboard_data() { addLanguageRows(); }
    void theCourseAndItsSectionsByKeyboard()
    {
        QFETCH(QString, language);
        startWindow(language, QSize(1366, 768));
        QAccessible::setActive(true);
        registerScreenRoutes(app().routes());
        QJsonObject details = fixture("course_details.json");
        QJsonObject data = details.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("courseImage"), QJsonValue::Null);
        details.insert(QStringLiteral("data"), data);
        m_service->on("GET", QStringLiteral("/course/5/details"), FakeResponse::json(details));
        QJsonArray sectionData;
        for (int i = 1; i <= 3; ++i)
            sectionData.append(
                QJsonObject{{QStringLiteral("identifier"), i},
                            {QStringLiteral("sectionName"), QStringLiteral("الوحدة %1").arg(i)},
                            {QStringLiteral("sectionContent"), 3 + i}});
        m_service->on("GET", QStringLiteral("/course/5/sections"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("data"), sectionData}}));
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray()}}));
        Navigator &nav = *app().navigator();
        nav.push(new PlainScreen, QStringLiteral("below"));
        auto *info = new CourseInfoPage(app(), 5, std::nullopt);
        nav.push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);
        QQuickWindow *window = m_harness.window();
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("back_button"));
        const QString videoBox =
            QString::number(info->sectionContentCount()) + QLatin1Char(' ') + text("course_video_section");
        QVERIFY(tabTo(videoBox, 4));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(accessibleName(window->activeFocusItem()), QString::number(info->worksheetContentCount()) +
                                                                QLatin1Char(' ') +
                                                                text("course_worksheet_section"));
        QTest::keyClick(window, Qt::Key_Space);
        auto *sections = qobject_cast<CourseSectionPage *>(nav.top());
        QVERIFY(sections);
        QCOMPARE(sections->currentTab(), 1);
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("back_button"));
        QTRY_COMPARE(sections->videoState(), LoadStatus::Loaded);
        // The shown tab comes next; the arrow keys go to the other, as it is drawn.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 2),
                 QStringList({text("course_video_section"), text("course_worksheet_section")}));
        QTest::keyClick(window, language == QLatin1String("ar") ? Qt::Key_Right : Qt::Key_Left);
        QTRY_COMPARE(sections->currentTab(), 0);
        QCOMPARE(accessibleName(window->activeFocusItem()), text("course_video_section"));
        QTest::qWait(400);
        // Tab goes on into the shown tab's sections, and Enter opens one.
        QStringList heard = pressAndHear(window, Qt::Key_Tab, 2);
        QCOMPARE(heard.last(), QStringLiteral("الوحدة 1"));
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-focus-section"));
        QTest::keyClick(window, language == QLatin1String("ar") ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(accessibleName(window->activeFocusItem()), QStringLiteral("الوحدة 2"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(nav.routeNames().last(), QStringLiteral("course-section-content"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(nav.routeNames().last(), QStringLiteral("course-sections"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(nav.routeNames().last(), QStringLiteral("course-info"));
        QTRY_COMPARE(accessibleName(window->activeFocusItem()),
                     QString::number(info->worksheetContentCount()) + QLatin1Char(' ') +
                         text("course_worksheet_section"));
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
        // The choices below need the paths from filter_paths.json, which init() registered.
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
        // The service keeps the answer back until releaseHeld(), so the loading state lasts long
        // enough to be captured.
        held.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/details"), held);
        auto *info = new CourseInfoPage(app(), 5, m_service->url(QStringLiteral("/img/5.png")));
        nav.push(info, QStringLiteral("course-info"));
        // One held answer means that the request has arrived; releasing before that would release
        // nothing.
        QTRY_COMPARE(m_service->heldCount(), 1);
        QTest::qWait(500);
        m_harness.shoot(language + QStringLiteral("-course-info-skeleton"));
        m_service->releaseHeld();
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);
        QTest::qWait(500);
        m_harness.shoot(language + QStringLiteral("-course-info"));

        // Sections: placeholders, then the lists; the worksheet tab is empty.
        QJsonArray sectionData;
        // Eight sections with 4 to 11 contents each, as sectionContent is 3 + i.
        for (int i = 1; i <= 8; ++i)
            sectionData.append(
                QJsonObject{{QStringLiteral("identifier"), i},
                            {QStringLiteral("sectionName"), QStringLiteral("الوحدة %1").arg(i)},
                            {QStringLiteral("sectionContent"), 3 + i}});
        FakeResponse sections = FakeResponse::json(QJsonObject{{QStringLiteral("data"), sectionData}});
        sections.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/sections"), sections);
        // This answer is not held, so the held count below stays at the one for the videos. The
        // path must match the request letter for letter.
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray()}}));
        info->openSections(0);
        // Read right after openSections(), so the page has to be on top of the stack as soon as
        // that call returns.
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
        // Two pops take away the section page and then the course page.
        nav.pop();
        nav.pop();

        // Failure view.
        m_service->on("GET", QStringLiteral("/course/6/details"), FakeResponse::withStatus(503));
        // Built without a picture, so the failure view is shown for a course of which nothing is
        // known beforehand.
        auto *failing = new CourseInfoPage(app(), 6, std::nullopt);
        nav.push(failing, QStringLiteral("course-info"));
        QTRY_COMPARE(failing->viewState(), LoadStatus::Failed);
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-course-info-failure"));

        // The searching dialog.
        nav.push(new SearchingDialog, QStringLiteral("searching"));
        // The dialog lies over the failed course page; both are left on the stack for cleanup() to
        // remove.
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-searching"));
    }
};

// Supplies the program's main function for this class. The moc include after it is needed because
// a class with Q_OBJECT is defined in a source file here.
QIRO_GUI_TEST_MAIN(TestCatalogueViews)
#include "tst_catalogueviews.moc"

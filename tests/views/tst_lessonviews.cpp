/*
 * Renders the lesson and worksheet screens against a scripted local service, saves pictures of
 * them, and checks that a list keeps its place while its second page is appended. Before each data
 * row, init starts a fresh FakeService and registers the stock routes. A test then starts the
 * harness, installs PicturePlayer so that no video is decoded, and drives the pages through the
 * Navigator. cleanup takes the app down before the service and fails the row if a warning was
 * collected. The PDF is made once, in initTestCase, and reused by the rows.
 */
#include "app/my_app.h"
#include "player/lesson_player.h"
#include "screens/course_section_content_screen.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// Qt 6.4's PDF document prints this each time it opens a file (its loader hands a null device
// to deleteLater); it says nothing about our views.
bool pdfLoaderNoise(const QString &message)
{
    // Compares the whole text, so a longer message that merely contains these words still counts
    // as a warning.
    return message == QLatin1String("QCoreApplication::postEvent: Unexpected null receiver");
}

// The buffer writes straight into the array, so the PNG is complete once save returns. A null
// image is not saved and gives an empty array.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A lesson's picture: a coloured card with its number.
QImage thumbnail(int number)
{
    QImage image(400, 225, QImage::Format_RGB32);
    const QColor colours[] = {QColor("#5C6BC0"), QColor("#26A69A"), QColor("#FF7043"), QColor("#8D6E63")};
    // Four colours repeat by number: picture 5 gives 5 % 4 = 1, the same colour as picture 1, so
    // the drawn number is what tells the two apart.
    image.fill(colours[number % 4]);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(90);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    return image;
}

// What the fake player shows: a blackboard with a drawing on it.
QImage videoFrame()
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1280, 720);
    gradient.setColorAt(0, QColor("#1B5E20"));
    gradient.setColorAt(1, QColor("#2E7D32"));
    // A new QImage starts with undefined pixels; filling the whole rectangle first gives the later
    // strokes a known background.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 8));
    painter.drawEllipse(QPointF(640, 360), 220, 220);
    // The circle has radius 220 about x = 640, so this line from 420 to 860 is its horizontal
    // diameter.
    painter.drawLine(420, 360, 860, 360);
    QFont font;
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(QRect(0, 600, 1280, 100), Qt::AlignCenter, QStringLiteral("F = m × a"));
    return image;
}

// A small PDF document of two pages with text on them.
QByteArray worksheetPdf()
{
    // Removes the directory and the PDF in it when the function returns, so the bytes have to be
    // read out before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        // The writer and painter live in their own block because the PDF is only finished when
        // they are destroyed, painter first. Reading the file while they were alive would give a
        // truncated document.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one painter unit is one point, and A4 is about 595 by 842 points.
        // The last question, at 140 + 11 * 40 = 580, therefore fits on the page. The resolution
        // has to be set before the painter starts.
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font;
        font.setPixelSize(16);
        painter.setFont(font);
        for (int pageNumber = 1; pageNumber <= 2; ++pageNumber) {
            painter.drawText(QPointF(60, 80),
                             QStringLiteral("Worksheet 1 - Motion (page %1)").arg(pageNumber));
            for (int line = 0; line < 12; ++line)
                painter.drawText(QPointF(60, 140 + line * 40),
                                 QStringLiteral("%1. A car moves at %2 m/s for %3 s. How far does it go?")
                                     .arg(line + 1)
                                     .arg(10 + line)
                                     .arg(3 + line));
            // A page is started only between the two; calling this after page 2 as well would
            // leave a blank third page.
            if (pageNumber == 1)
                writer.newPage();
        }
    }
    QFile file(path);
    // An empty result is not reported here; the "%PDF-" check in initTestCase catches it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A player with fixed answers: it shows one drawn frame and a set position and length, so the
// pictures don't depend on a codec, a network or the clock. Only playSingle emits change signals.
class PicturePlayer final : public LessonPlayer
{
public:
    using LessonPlayer::LessonPlayer;

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    // Zero until a source is set. Read as milliseconds, 83,000 is 1:23 and the length below,
    // 750,000, is 12:30, which matches the "12:30" that lessonsAnswer gives the lesson at index 2,
    // the one opened in screens().
    [[nodiscard]] qint64 position() const override { return m_source.isEmpty() ? 0 : 83'000; }
    [[nodiscard]] qint64 length() const override { return m_source.isEmpty() ? 0 : 750'000; }
    [[nodiscard]] bool seekable() const override { return true; }
    [[nodiscard]] float bufferingProgress() const override { return 100.0F; }
    [[nodiscard]] int volume() const override { return 80; }
    [[nodiscard]] bool muted() const override { return false; }
    [[nodiscard]] QImage frame() const override { return m_frame; }

    // Starts at once, with no buffering state in between. All three fields are written before the
    // first signal, so a slot that reads state() or frame() while handling sourceChanged already
    // sees the new values.
    void playSingle(const QUrl &url) override
    {
        m_source = url;
        m_state = Playing;
        m_frame = videoFrame();
        Q_EMIT sourceChanged();
        Q_EMIT stateChanged();
        Q_EMIT positionChanged();
        Q_EMIT frameChanged();
    }
    void applyEqualizer(const EqualizerSettings &) override {}
    void play() override {}
    void pause() override { m_state = Paused; }
    void togglePause() override {}
    void seek(qint64) override {}
    void setVolume(int) override {}
    void setMuted(bool) override {}
    // Drops the frame and stops, but keeps m_source, so position() and length() go on giving their
    // non-zero values.
    void release() override
    {
        m_state = Stopped;
        m_frame = {};
    }

private:
    State m_state = Idle;
    QUrl m_source;
    QImage m_frame;
};

using Below = PlainScreen;

} // namespace

class TestLessonViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;
    // Made in initTestCase and handed to the new service by init for each row.
    QByteArray m_pdf;

    // Builds a one-page answer of `count` lessons. m_service must already exist and be started,
    // because the thumbnail addresses come from its url().
    QJsonObject lessonsAnswer(int count) const
    {
        // The third name is far longer than the rest and the last is English, so wrapping, eliding
        // and mixed text direction show up in the pictures. The names repeat after five: lesson 5
        // takes name 5 % 5 = 0.
        const QStringList names = {
            QStringLiteral("الحركة في خط مستقيم"), QStringLiteral("السرعة والتسارع"),
            QStringLiteral("قوانين نيوتن للحركة: القانون الأول والثاني والثالث مع أمثلة محلولة"),
            QStringLiteral("الشغل والطاقة"), QStringLiteral("Momentum and collisions")};
        QJsonArray data;
        for (int i = 0; i < count; ++i) {
            // Each lesson offers three files, two of them with the same quality "sd", so only
            // public_name separates 240p from 540p.
            QJsonArray files;
            for (const auto &[quality, name] :
                 QList<QPair<QString, QString>>{{"sd", "240p"}, {"sd", "540p"}, {"hd", "1080p"}})
                files.append(QJsonObject{
                    {"video_info", QJsonObject{{"quality", quality}, {"public_name", name}}},
                    {"video_link", QStringLiteral("https://cdn.example/%1/%2.mp4").arg(i).arg(name)}});
            data.append(
                QJsonObject{{"courseId", 5},
                            {"courseSectionId", 9},
                            {"contentName", names.at(i % names.size())},
                            {"details", ""},
                            {"thumbnailImage", m_service->url(QStringLiteral("/img/%1.png").arg(i + 1))},
                            {"vimeoVideoFiles", files},
                            {"vimeoVideoDuration", QStringLiteral("%1:30").arg(10 + i)}});
        }
        // Page 1 of 1 with a null next link: the list ends here. serveTwoPages takes only the
        // "data" part and writes its own "meta".
        return {{"data", data},
                {"meta", QJsonObject{{"pagination",
                                      QJsonObject{{"current_page", 1},
                                                  {"total_pages", 1},
                                                  {"links", QJsonObject{{"next", QJsonValue::Null}}}}}}}};
    }

    // Builds a one-page answer of `count` worksheets with identifiers from 1. Like lessonsAnswer,
    // it needs a started m_service for its addresses.
    QJsonObject worksheetsAnswer(int count) const
    {
        QJsonArray data;
        for (int i = 0; i < count; ++i) {
            // The details alternate between English and Arabic. The worksheet at index 1 points at
            // missing.pdf, which has no route and so gets the fallback's 404; screens() opens it
            // to reach the failed state.
            data.append(
                QJsonObject{{"courseId", 5},
                            {"worksheetSectionId", 4},
                            {"identifier", i + 1},
                            {"sectionName", QStringLiteral("ورقة عمل %1: الحركة").arg(i + 1)},
                            {"details", i % 2 ? QStringLiteral("تمارين على السرعة والتسارع")
                                              : QStringLiteral("Exercises on speed and acceleration")},
                            {"File", m_service->url(i == 1 ? QStringLiteral("/files/missing.pdf")
                                                           : QStringLiteral("/files/sheet.pdf"))}});
        }
        return {{"data", data},
                {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", 1}, {"total_pages", 1}}}}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        // The collector is installed once for the whole run, and init clears it before each row.
        m_warnings.install(pdfLoaderNoise);
        m_pdf = worksheetPdf();
        // Stops the run here if the PDF could not be written or read back, rather than in a later
        // test that waits for it to load.
        QVERIFY(m_pdf.startsWith("%PDF-"));
    }

    void init()
    {
        m_warnings.clear();
        // The service has to be running before lessonsAnswer and worksheetsAnswer are called
        // below, since both ask it for addresses. A new one for each row also drops routes and
        // held answers left from the row before.
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        m_service->setFallback([](const RecordedRequest &request) {
            // The fallback tests the full request path, "/api" included, whereas the routes given
            // to on() are written without it. For "/api/img/3.png" the last section is "3.png",
            // which becomes 3 and yields the card drawn with a 3.
            if (request.path.startsWith(QStringLiteral("/api/img/"))) {
                QString name = request.path.section(QLatin1Char('/'), -1);
                name.remove(QStringLiteral(".png"));
                return FakeResponse::raw(png(thumbnail(name.toInt())), "image/png");
            }
            // Whatever is neither a picture nor a registered route is answered as missing;
            // missing.pdf relies on this.
            return FakeResponse::withStatus(404);
        });
        m_service->on("GET", QStringLiteral("/files/sheet.pdf"), FakeResponse::raw(m_pdf, "application/pdf"));
        // Sections 9 and 4 are the stock ones. The paging tests register sections 7 and 8
        // themselves, so they don't disturb these answers.
        m_service->on("GET", QStringLiteral("/course/5/section/9/contents"),
                      FakeResponse::json(lessonsAnswer(5)));
        m_service->on("GET", QStringLiteral("/course/5/section/4/worksheeet-contents"),
                      FakeResponse::json(worksheetsAnswer(6)));
    }

    // The app goes first so that its views are gone before the service they talk to. The warnings
    // are compared last, which means that those printed during the teardown also fail the row.
    void cleanup()
    {
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Two pages of `perPage` rows at `path`: the first links to the second, the second ends the list.
    void serveTwoPages(const QString &path, const QJsonObject &rows, int perPage)
    {
        // `rows` needs at least 2 * perPage entries; both callers pass 100 rows for pages of 50.
        // Although declared among the slots, this isn't run as a test, because Qt Test skips slots
        // that take arguments.
        const QJsonArray all = rows.value("data").toArray();
        // Everything needed is captured by value except the fixture itself, because the handler
        // below keeps this lambda and runs it after serveTwoPages has returned.
        const auto page = [all, perPage, path, this](int number) {
            QJsonArray data;
            // Page 1 takes rows 0 to 49 and page 2 rows 50 to 99 when perPage is 50.
            for (int i = (number - 1) * perPage; i < number * perPage; ++i)
                data.append(all.at(i));
            const QJsonValue next =
                number == 1 ? QJsonValue(m_service->url(path + QStringLiteral("?per_page=50&page=2")))
                            : QJsonValue();
            return QJsonObject{
                {"data", data},
                {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", number},
                                                                {"total_pages", 2},
                                                                {"links", QJsonObject{{"next", next}}}}}}}};
        };
        // The first request has no "page" item and gets page 1; the next link adds page=2. The
        // item "per_page" is a different key, so it doesn't match.
        m_service->on("GET", path, [page](const RecordedRequest &request) {
            return FakeResponse::json(page(request.query().hasQueryItem(QStringLiteral("page")) ? 2 : 1));
        });
    }

    // The list the student scrolls: the visible list view holding `rows` rows.
    QQuickItem *visibleList(int rows) const
    {
        // Matching on the row count keeps other list views in the window out of the search. The
        // result is null while the list is hidden or hasn't taken in its rows yet.
        return findItemIf(m_harness.window()->contentItem(), [rows](QQuickItem *item) {
            return item->inherits("QQuickListView") && item->isVisible() &&
                   item->property("count").toInt() == rows;
        });
    }

    // Gives the model index of the row at the top edge of the viewport, or -1 if no row lies there
    // or the call fails.
    static int firstVisibleRow(QQuickItem *list)
    {
        int row = -1;
        // indexAt takes content coordinates, so the scroll offset is added to a point halfway
        // across the list. The extra pixel down keeps the point off the exact border between two
        // rows.
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row),
                                  Q_ARG(qreal, list->property("contentX").toReal() + list->width() / 2),
                                  Q_ARG(qreal, list->property("contentY").toReal() + 1));
        return row;
    }

    // A student who scrolls to the end of the first page stays where they are while the second
    // page arrives below, instead of being thrown back to the first row.
    void scrollPositionSurvivesTheNextPage_data()
    {
        QTest::addColumn<bool>("worksheets");
        QTest::newRow("lessons") << false;
        QTest::newRow("worksheets") << true;
    }
    void scrollPositionSurvivesTheNextPage()
    {
        QFETCH(bool, worksheets);
        QVERIFY(m_harness.start(QStringLiteral("en"), QSize(1366, 768)));
        MyApp &app = *m_harness.app();
        // Set before a lesson page is created, so that the page gets the picture player.
        app.setLessonPlayers([](QObject *parent) -> LessonPlayer * { return new PicturePlayer(parent); });
        Navigator &nav = *app.navigator();
        nav.push(new Below, QStringLiteral("course-sections"));
        Screen *screen = nullptr;
        PagedListModel *model = nullptr;
        if (worksheets) {
            serveTwoPages(QStringLiteral("/course/5/section/7/worksheeet-contents"), worksheetsAnswer(100),
                          50);
            auto *page =
                new WorksheetContentPage(app, 5, 7, QStringLiteral("Physics"), QStringLiteral("Unit 2"));
            model = page->worksheets();
            screen = page;
        } else {
            serveTwoPages(QStringLiteral("/course/5/section/8/contents"), lessonsAnswer(100), 50);
            auto *page = new CourseSectionContentPage(app, QJsonObject(), 5, QStringLiteral("Physics"), true,
                                                      8, QStringLiteral("Unit 2"), std::nullopt);
            model = page->lessons();
            screen = page;
        }
        // Attached before the page is pushed and before the event loop delivers an answer, so it
        // checks the signals of both the first load and the append, and reports a broken one as a
        // test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        nav.push(screen, QStringLiteral("section-content"));
        QTRY_COMPARE(model->status(), LoadStatus::Loaded);
        QCOMPARE(model->rowCount(), 50);

        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = visibleList(50)) != nullptr);
        // To the end of the list, as a flick would leave it.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        // originY is added because a ListView's content need not start at 0: it moves as the view
        // revises its estimate of row heights. With origin 0, content 5000 and height 700 the end
        // would be 4300.
        const qreal end =
            list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
        list->setProperty("contentY", end);
        const int before = firstVisibleRow(list);
        // Guards the comparison further down. If the scroll had no effect the first row would be
        // 0, or -1 if none was found, and "unchanged" would prove nothing.
        QVERIFY2(before > 30, qPrintable(QString::number(before)));

        // Nothing here calls loadPageContents: reaching the end of the list has to bring in the
        // second page by itself.
        QTRY_COMPARE(model->rowCount(), 100);
        QTRY_COMPARE(list->property("count").toInt(), 100);
        // Leaves time for a late relayout, so that a jump which follows the count change is caught
        // too.
        QTest::qWait(100);
        QCOMPARE(firstVisibleRow(list), before);
        QVERIFY(!model->loadingMore());
        m_harness.shoot(
            QStringLiteral("en-%1-second-page-appended").arg(worksheets ? "worksheets" : "lessons"));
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
        m_harness.start(language, QSize(1366, 768));
        MyApp &app = *m_harness.app();
        app.setLessonPlayers([](QObject *parent) -> LessonPlayer * { return new PicturePlayer(parent); });
        Navigator &nav = *app.navigator();
        // A plain screen at the bottom gives the goBack calls something to return to; at the end
        // it must be the only route left.
        nav.push(new Below, QStringLiteral("course-sections"));

        // Worksheets, a document, and a document that fails.
        auto *worksheets = new WorksheetContentPage(app, 5, 4, QStringLiteral("الفيزياء"),
                                                    QStringLiteral("أوراق الوحدة الأولى"));
        nav.push(worksheets, QStringLiteral("worksheet-content"));
        QTRY_COMPARE(worksheets->worksheets()->status(), LoadStatus::Loaded);
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-worksheets"));

        worksheets->openWorksheet(0);
        auto *pdf = qobject_cast<WorksheetPdfViewPage *>(nav.top());
        QVERIFY(pdf);
        QTRY_COMPARE(pdf->loadState(), LoadStatus::Loaded);
        QTest::qWait(800);
        // Checked again after the wait, in case the document turns from loaded to failed while its
        // pages are being drawn.
        QCOMPARE(pdf->loadState(), LoadStatus::Loaded);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf"));
        pdf->zoomIn();
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf-zoom2"));
        pdf->goBack();

        // Index 1 is the worksheet whose file is answered with 404.
        worksheets->openWorksheet(1);
        auto *failing = qobject_cast<WorksheetPdfViewPage *>(nav.top());
        QVERIFY(failing);
        QTRY_COMPARE(failing->loadState(), LoadStatus::Failed);
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf-failed"));
        failing->goBack();
        worksheets->goBack();

        // A longer section whose second page is slow and then fails: the spinner bar, then the
        // error bar.
        QJsonObject longSection = worksheetsAnswer(12);
        // Replaces the one-page "meta" from worksheetsAnswer, so the list believes that a second
        // page exists.
        longSection.insert(
            "meta",
            QJsonObject{
                {"pagination",
                 QJsonObject{
                     {"current_page", 1},
                     {"total_pages", 2},
                     {"links",
                      QJsonObject{
                          {"next", m_service->url(QStringLiteral(
                                       "/course/5/section/7/worksheeet-contents?per_page=50&page=2"))}}}}}});
        FakeResponse secondPage = FakeResponse::withStatus(500);
        // Held back until releaseHeld, which keeps the spinner bar on screen long enough to be
        // pictured. It is set before the lambda below copies the response.
        secondPage.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/section/7/worksheeet-contents"),
                      [longSection, secondPage](const RecordedRequest &request) {
                          return request.query().hasQueryItem(QStringLiteral("page"))
                                     ? secondPage
                                     : FakeResponse::json(longSection);
                      });
        auto *paged = new WorksheetContentPage(app, 5, 7, QStringLiteral("الفيزياء"),
                                               QStringLiteral("أوراق الوحدة الثانية"));
        nav.push(paged, QStringLiteral("worksheet-content"));
        QTRY_COMPARE(paged->worksheets()->status(), LoadStatus::Loaded);
        // Asks for the second page directly instead of scrolling. Waiting for one held request
        // makes sure it has reached the service before the picture is taken.
        paged->worksheets()->loadPageContents();
        QTRY_COMPARE(m_service->heldCount(), 1);
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-worksheets-spinner-bar"));
        m_service->releaseHeld();
        QTRY_VERIFY(paged->worksheets()->pageFailed());
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-worksheets-error-bar"));
        paged->goBack();

        // Lessons as the sections screen opens them: no lesson chosen.
        auto *lessons =
            new CourseSectionContentPage(app, QJsonObject(), 5, QStringLiteral("الفيزياء"), true, 9,
                                         QStringLiteral("الوحدة الأولى: الحركة"), std::nullopt);
        nav.push(lessons, QStringLiteral("course-section-content"));
        QTRY_COMPARE(lessons->lessons()->status(), LoadStatus::Loaded);
        QTest::qWait(2000);
        m_harness.shoot(language + QStringLiteral("-lessons"));

        // A lesson chosen, playing.
        lessons->openLesson(2);
        auto *playing = qobject_cast<CourseSectionContentPage *>(nav.top());
        // openLesson puts a new page object on top instead of changing the one it was called on,
        // so the old pointer must not be used to look at the playing lesson.
        QVERIFY(playing && playing != lessons);
        QTRY_VERIFY(!playing->videoLoading());
        QTRY_COMPARE(playing->lessons()->status(), LoadStatus::Loaded);
        // The list comes to the playing lesson 2 seconds after it is reloaded.
        QTest::qWait(2600);
        m_harness.shoot(language + QStringLiteral("-lesson-playing"));

        playing->toggleFullScreen();
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-lesson-fullscreen"));
        // Leaves full screen again before the next lesson is opened.
        playing->toggleFullScreen();

        // A lesson without a video.
        app.records().sectionContentList[3].vimeoVideoFiles = QJsonArray();
        playing->openLesson(3);
        auto *silent = qobject_cast<CourseSectionContentPage *>(nav.top());
        QVERIFY(silent && silent != playing);
        // The loading state has to end even though there is no file to play.
        QTRY_VERIFY(!silent->videoLoading());
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-lesson-no-video"));
        silent->goBack();
        // A single goBack leads from the third lesson page to the bottom screen, which proves that
        // each openLesson replaced the page before it rather than stacking on it.
        QCOMPARE(nav.routeNames(), QStringList({"course-sections"}));
        QTest::qWait(200);
    }
};

QIRO_GUI_TEST_MAIN(TestLessonViews)
#include "tst_lessonviews.moc"

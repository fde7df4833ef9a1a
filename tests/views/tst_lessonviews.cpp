/*
 * Drives the lesson and worksheet screens in a window against a local fake API, checking keyboard
 * focus, the names a screen reader is given, commands sent to the player and the navigator's
 * stack, and taking pictures on the way. Before every test row init() starts a fresh service with
 * canned JSON, thumbnails and a PDF; the test then starts the harness in a language, pushes a
 * plain screen and puts the screen under test on top. Lessons play in a fake player with a fixed
 * position and volume, so the expected commands are known in advance. cleanup() takes the app down
 * before the service it talks to, then fails the row if a warning was collected.
 */
#include "app/my_app.h"
#include "language/translations.h"
#include "player/lesson_player.h"
#include "screens/course_section_content_screen.h"
#include "screens/screen_routes.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/settings_store.h"
#include "services/watch_store.h"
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
    // The whole message has to match, so a warning that differs by even one character is still
    // collected and fails the test in cleanup().
    return message == QLatin1String("QCoreApplication::postEvent: Unexpected null receiver");
}

// Encodes in memory: the buffer writes straight into bytes, so no file is needed to serve the
// picture.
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
    // 400 by 225 is 16:9, the same shape as the frame videoFrame() draws.
    QImage image(400, 225, QImage::Format_RGB32);
    const QColor colours[] = {QColor("#5C6BC0"), QColor("#26A69A"), QColor("#FF7043"), QColor("#8D6E63")};
    // The colours repeat after four numbers: picture 4 takes the first colour (4 % 4 = 0) and
    // picture 5 the second (5 % 4 = 1). The index needs a number that is not negative; a name that
    // is no number arrives here as 0, because toInt() then gives 0.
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
    // The pixels of a new QImage are uninitialised, so the gradient has to cover the whole
    // rectangle before anything else is drawn.
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1280, 720);
    gradient.setColorAt(0, QColor("#1B5E20"));
    gradient.setColorAt(1, QColor("#2E7D32"));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 8));
    painter.drawEllipse(QPointF(640, 360), 220, 220);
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
    // The directory and the file in it are deleted when this function returns, so the bytes must
    // be read out before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        // The inner block matters: the painter is destroyed first, which finishes the document,
        // and then the writer, which closes the file. Reading before both are gone could give a
        // PDF that is cut short.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots an inch one unit is one PDF point. The lowest line of text is at 140 + 11 *
        // 40 = 580, well inside an A4 page of about 842 points.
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
            // A new page is started between the two pages, not after the second, which would leave
            // a blank third page. The keyboard test relies on there being a page with index 1 to
            // move to.
            if (pageNumber == 1)
                writer.newPage();
        }
    }
    QFile file(path);
    // An empty array stands for failure here; initTestCase() catches it by checking that the data
    // starts with the PDF header.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A player that decodes nothing: it reports fixed values and writes down the commands it receives,
// which lets a test compare them as plain strings. It has no Q_OBJECT of its own, so the tests
// reach it with dynamic_cast; qobject_cast needs that macro.
class PicturePlayer final : public LessonPlayer
{
public:
    using LessonPlayer::LessonPlayer;

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    // The fixed place that the seek tests count from: five seconds either side of 83000 ms gives
    // the expected "seek 78000" and "seek 88000". It does not move after a seek, and it is 0 until
    // a source is set.
    [[nodiscard]] qint64 position() const override { return m_source.isEmpty() ? 0 : 83'000; }
    [[nodiscard]] qint64 length() const override { return m_source.isEmpty() ? 0 : 750'000; }
    [[nodiscard]] bool seekable() const override { return true; }
    [[nodiscard]] float bufferingProgress() const override { return 100.0F; }
    // Stays at 80 whatever setVolume() is given, so one press of Up is expected as "volume 85" and
    // one of Down as "volume 75".
    [[nodiscard]] int volume() const override { return 80; }
    [[nodiscard]] bool muted() const override { return false; }
    [[nodiscard]] QImage frame() const override { return m_frame; }

    void playSingle(const QUrl &url) override
    {
        // Source, state and frame are all set before the first signal goes out, so a slot that
        // reads any of them finds the new lesson and not a mixture of old and new.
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
    // Changes the state without adding to calls and without a signal. The command that the Space
    // key is tested by is togglePause().
    void pause() override { m_state = Paused; }
    void togglePause() override { calls << QStringLiteral("togglePause"); }
    // Records the target in milliseconds and leaves position() alone, so a test checks what was
    // asked for and not where the player ended up.
    void seek(qint64 positionMs) override { calls << QStringLiteral("seek %1").arg(positionMs); }
    void setVolume(int volume) override { calls << QStringLiteral("volume %1").arg(volume); }
    void setMuted(bool) override {}

    // What the student asked of the player, in order.
    QStringList calls;
    void release() override
    {
        // Stops and drops the picture but keeps the source, so position() and length() still give
        // their fixed values afterwards. No signal is sent.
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

// Holds the service, the harness and the collected warnings that the test rows share. Service and
// harness are renewed or reset around each row, while the fonts, the style and the PDF are
// prepared once in initTestCase().
class TestLessonViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    // Owns the window and the app that the tests use, so pointers taken from it, such as screens
    // and items, must not be used after cleanup() resets it.
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;
    // The bytes of the two-page worksheet, built once because they are the same for each row, and
    // handed to every new service in init().
    QByteArray m_pdf;

    // The course section answer with count lessons, all on a single page. It builds addresses with
    // m_service, so the service must exist before this is called.
    QJsonObject lessonsAnswer(int count) const
    {
        // Five names, reused in turn when more lessons are asked for: lesson 5 has the name of
        // lesson 0. The long third name and the English fifth one put wrapping and mixed text
        // direction into the pictures.
        const QStringList names = {
            QStringLiteral("الحركة في خط مستقيم"), QStringLiteral("السرعة والتسارع"),
            QStringLiteral("قوانين نيوتن للحركة: القانون الأول والثاني والثالث مع أمثلة محلولة"),
            QStringLiteral("الشغل والطاقة"), QStringLiteral("Momentum and collisions")};
        QJsonArray data;
        for (int i = 0; i < count; ++i) {
            // Each lesson has three files, two of which share the quality "sd" and differ in their
            // public name alone.
            QJsonArray files;
            for (const auto &[quality, name] :
                 QList<QPair<QString, QString>>{{"sd", "240p"}, {"sd", "540p"}, {"hd", "1080p"}})
                files.append(QJsonObject{
                    {"video_info", QJsonObject{{"quality", quality}, {"public_name", name}}},
                    {"video_link", QStringLiteral("https://cdn.example/%1/%2.mp4").arg(i).arg(name)}});
            // Picture numbers start at 1 while rows start at 0, so row 0 shows the card numbered
            // 1. The durations differ too: row 0 is "10:30" and row 4 is "14:30".
            data.append(
                QJsonObject{{"courseId", 5},
                            {"courseSectionId", 9},
                            {"contentName", names.at(i % names.size())},
                            {"details", ""},
                            {"thumbnailImage", m_service->url(QStringLiteral("/img/%1.png").arg(i + 1))},
                            {"vimeoVideoFiles", files},
                            {"vimeoVideoDuration", QStringLiteral("%1:30").arg(10 + i)}});
        }
        return {{"data", data},
                {"meta", QJsonObject{{"pagination",
                                      QJsonObject{{"current_page", 1},
                                                  {"total_pages", 1},
                                                  {"links", QJsonObject{{"next", QJsonValue::Null}}}}}}}};
    }

    // The worksheet section answer with count rows on one page. The second row (i == 1) points at
    // a file that no route serves, so it meets the 404 fallback; tests that need a document that
    // opens must use another row.
    QJsonObject worksheetsAnswer(int count) const
    {
        QJsonArray data;
        for (int i = 0; i < count; ++i) {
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
        // Fonts and style are set up before the first harness starts, since Qt Quick Controls
        // takes its style before the first QML that imports it is loaded.
        ui::loadFonts();
        ui::selectStyle();
        // The filter is installed before the PDF is built and stays for the whole run; init() only
        // empties the list.
        m_warnings.install(pdfLoaderNoise);
        m_pdf = worksheetPdf();
        QVERIFY(m_pdf.startsWith("%PDF-"));
    }

    void init()
    {
        // Anything collected between two rows is dropped here, so a row answers for the warnings
        // of its own start, body and teardown.
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        // The new service has to become the app's API before a test starts the harness and opens
        // screens that fetch from it.
        m_service->installAsApi();
        // Draws thumbnails on request: "/api/img/3.png" is cut to "3.png", then to "3", and
        // thumbnail(3) is sent as a PNG. Any other path without a route gets a 404, which is also
        // how the missing worksheet fails.
        m_service->setFallback([](const RecordedRequest &request) {
            if (request.path.startsWith(QStringLiteral("/api/img/"))) {
                QString name = request.path.section(QLatin1Char('/'), -1);
                name.remove(QStringLiteral(".png"));
                return FakeResponse::raw(png(thumbnail(name.toInt())), "image/png");
            }
            return FakeResponse::withStatus(404);
        });
        m_service->on("GET", QStringLiteral("/files/sheet.pdf"), FakeResponse::raw(m_pdf, "application/pdf"));
        // Sections 9 and 4 are the ones with ready answers. Tests that need paging register
        // sections 7 and 8 themselves and so leave these untouched.
        m_service->on("GET", QStringLiteral("/course/5/section/9/contents"),
                      FakeResponse::json(lessonsAnswer(5)));
        m_service->on("GET", QStringLiteral("/course/5/section/4/worksheeet-contents"),
                      FakeResponse::json(worksheetsAnswer(6)));
    }

    void cleanup()
    {
        // The order counts: the app goes first, while the service is still there to answer it,
        // then the service. The warnings are compared last, so those logged while the screens are
        // torn down fail the row as well.
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Two pages of `perPage` rows at `path`: the first links to the second, the second ends the list.
    void serveTwoPages(const QString &path, const QJsonObject &rows, int perPage)
    {
        // rows must hold at least two pages. With perPage 50, page 1 takes rows 0 to 49 and page 2
        // takes rows 50 to 99.
        const QJsonArray all = rows.value("data").toArray();
        // Captured by value because the service calls this long after serveTwoPages() has
        // returned.
        const auto page = [all, perPage, path, this](int number) {
            QJsonArray data;
            for (int i = (number - 1) * perPage; i < number * perPage; ++i)
                data.append(all.at(i));
            // A null link marks the end of the list. The page size written in the first link is
            // plain text: the handler below looks just for a "page" item in the query, and any
            // value of it gets the second page.
            const QJsonValue next =
                number == 1 ? QJsonValue(m_service->url(path + QStringLiteral("?per_page=50&page=2")))
                            : QJsonValue();
            return QJsonObject{
                {"data", data},
                {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", number},
                                                                {"total_pages", 2},
                                                                {"links", QJsonObject{{"next", next}}}}}}}};
        };
        m_service->on("GET", path, [page](const RecordedRequest &request) {
            return FakeResponse::json(page(request.query().hasQueryItem(QStringLiteral("page")) ? 2 : 1));
        });
    }

    // The list the student scrolls: the visible list view holding `rows` rows.
    QQuickItem *visibleList(int rows) const
    {
        // Matching the row count as well as the type tells this list from other list views in the
        // window, and makes the caller wait until the view has taken in the model's rows.
        return findItemIf(m_harness.window()->contentItem(), [rows](QQuickItem *item) {
            return item->inherits("QQuickListView") && item->isVisible() &&
                   item->property("count").toInt() == rows;
        });
    }

    // The row under the top edge of the list, or -1 if no row is there. This helper stands among
    // the test slots, but Qt Test runs only slots without parameters.
    static int firstVisibleRow(QQuickItem *list)
    {
        int row = -1;
        // indexAt() takes content coordinates, so the scroll offset is added: half the width
        // across and one pixel down from the visible top.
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
        // The fake player is set before any lesson screen is made, so that no lesson of this test
        // reaches a real one.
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
        // Watches the model from before its first load and reports broken row signals as test
        // failures. An append announced as a reset is the kind of change that would send the list
        // back to its top.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        nav.push(screen, QStringLiteral("section-content"));
        QTRY_COMPARE(model->status(), LoadStatus::Loaded);
        // Half of the 100 rows: the second page must not have been asked for before the student
        // scrolls.
        QCOMPARE(model->rowCount(), 50);

        QQuickItem *list = nullptr;
        // The model being loaded does not mean the view has caught up, so the item is looked up
        // until it shows 50 rows.
        QTRY_VERIFY((list = visibleList(50)) != nullptr);
        // To the end of the list, as a flick would leave it.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        // The lowest scroll position. originY is added because a ListView may start its content
        // somewhere other than 0 as it revises its estimate of row heights.
        const qreal end =
            list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
        list->setProperty("contentY", end);
        const int before = firstVisibleRow(list);
        // Makes sure the scroll really happened. If the list had stayed at the top, the later
        // comparison of rows would pass without proving anything.
        QVERIFY2(before > 30, qPrintable(QString::number(before)));

        // Nothing here asks for the second page; reaching the end of the list has to do it. Model
        // and view are waited for separately, as the view may follow later.
        QTRY_COMPARE(model->rowCount(), 100);
        QTRY_COMPARE(list->property("count").toInt(), 100);
        // Gives a late layout the chance to move the list before the row at the top is compared.
        QTest::qWait(100);
        QCOMPARE(firstVisibleRow(list), before);
        QVERIFY(!model->loadingMore());
        m_harness.shoot(
            QStringLiteral("en-%1-second-page-appended").arg(worksheets ? "worksheets" : "lessons"));
    }

private:
    // The expected wording for a translation key. No language is passed, so it is to be called
    // after the harness has started in the language of the row.
    static QString text(const char *key) { return Translations::text(QString::fromLatin1(key)); }

    static void addLanguageRows()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    // The lessons screen of section 9, as the sections screen opens it, over a screen below; its
    // list loaded. The reader's names are what these tests check.
    CourseSectionContentPage *openLessons(const QString &language, bool subscribed)
    {
        // Failures come back as a null pointer because QVERIFY returns without a value and so
        // cannot be used in a function that returns one. Callers check the pointer at once.
        if (!m_harness.start(language, QSize(1366, 768)))
            return nullptr;
        // Qt builds accessible objects and sends their events only while accessibility is active,
        // and no real screen reader is there to switch it on.
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        app.setLessonPlayers([](QObject *parent) -> LessonPlayer * { return new PicturePlayer(parent); });
        registerScreenRoutes(app.routes());
        Navigator &nav = *app.navigator();
        nav.push(new Below, QStringLiteral("course-sections"));
        auto *lessons =
            new CourseSectionContentPage(app, QJsonObject(), 5, QStringLiteral("الفيزياء"), subscribed, 9,
                                         QStringLiteral("الوحدة الأولى: الحركة"), std::nullopt);
        nav.push(lessons, QStringLiteral("course-section-content"));
        if (!QTest::qWaitFor([lessons] { return lessons->lessons()->status() == LoadStatus::Loaded; }))
            return nullptr;
        // Loaded refers to the model; the rows and the first focus still need a moment in the
        // window.
        QTest::qWait(300);
        return lessons;
    }

    // Presses Tab until `name` has the keyboard's focus; false after `limit` presses.
    bool tabTo(const QString &name, int limit = 15)
    {
        QQuickWindow *window = m_harness.window();
        // The name is compared before a key is pressed, so a control that already has focus costs
        // no press, and a limit of 2 allows at most two.
        for (int i = 0; i < limit && accessibleName(window->activeFocusItem()) != name; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        // Checked again because the loop may have ended on its limit, with the last press landing
        // on the right control.
        return accessibleName(window->activeFocusItem()) == name;
    }

private Q_SLOTS:
    // The lessons screen starts on its back arrow; Tab goes on into the list, the arrow keys from
    // lesson to lesson, and Enter, Return or Space choose one as a click does: a subscribed student
    // gets a new screen playing it, any other student the subscription dialog.
    void aLessonIsChosenWithTheKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("subscribed");
        QTest::addColumn<int>("press");
        QTest::newRow("ar, subscribed, return") << QStringLiteral("ar") << true << int(Qt::Key_Return);
        QTest::newRow("en, subscribed, space") << QStringLiteral("en") << true << int(Qt::Key_Space);
        QTest::newRow("en, subscribed, enter") << QStringLiteral("en") << true << int(Qt::Key_Enter);
        QTest::newRow("ar, not subscribed, space") << QStringLiteral("ar") << false << int(Qt::Key_Space);
    }
    void aLessonIsChosenWithTheKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(bool, subscribed);
        QFETCH(int, press);
        CourseSectionContentPage *lessons = openLessons(language, subscribed);
        QVERIFY(lessons);
        QQuickWindow *window = m_harness.window();
        Navigator &nav = *m_harness.app()->navigator();
        // The starting point for the counted key presses below; pressing Tab before the focus has
        // settled would shift every name by one.
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("back_button"));
        QVERIFY(onTopRoute(window->activeFocusItem()));
        const auto lessonName = [this](int row) {
            return m_harness.app()->records().sectionContentList.at(row).contentName.value_or(QString());
        };
        // Traces the focus by name: Tab enters at row 0, two Downs pass row 1 and reach row 2, one
        // Up returns to row 1. That is the lesson the key below chooses.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 1), QStringList{lessonName(0)});
        QCOMPARE(pressAndHear(window, Qt::Key_Down, 2), QStringList({lessonName(1), lessonName(2)}));
        QCOMPARE(pressAndHear(window, Qt::Key_Up, 1), QStringList{lessonName(1)});
        QVERIFY(focusRingShown(window));
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-focus-lesson"));

        QTest::keyClick(window, Qt::Key(press));
        if (subscribed) {
            // Still two routes: the playing screen has taken the place of the list screen instead
            // of lying on top of it. From here lessons serves only as an address to compare with
            // and must not be dereferenced.
            QCOMPARE(nav.routeNames(), QStringList({"course-sections", "course-section-content"}));
            auto *playing = qobject_cast<CourseSectionContentPage *>(nav.top());
            QVERIFY(playing && playing != lessons);
            QCOMPARE(playing->lessonIndex(), std::optional<int>(1));
        } else {
            QCOMPARE(nav.routeNames(),
                     QStringList({"course-sections", "course-section-content", "subscription"}));
            // The list is still in the window under the dialog, but it must no longer count as
            // part of the top route.
            QVERIFY(!onTopRoute(findItem(window->contentItem(), nullptr, QStringLiteral("lessonList"))));
        }
    }

    // A lesson playing: Tab comes into the list on it, and a screen reader hears it selected.
    // The video area's keys drive the player, Left and Right as the seek bar is drawn (earlier to
    // the left) in Arabic too; the controls under the video say what they do.
    void theVideoAreaTakesThePlayersKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("call");
        // Two languages by five keys give ten rows. The expected call is the same in both, so a
        // Left key mirrored for Arabic would show up as "seek 88000" instead of "seek 78000".
        for (const char *language : {"ar", "en"}) {
            const QString lang = QString::fromLatin1(language);
            QTest::addRow("%s, space", language)
                << lang << int(Qt::Key_Space) << QStringLiteral("togglePause");
            QTest::addRow("%s, left", language) << lang << int(Qt::Key_Left) << QStringLiteral("seek 78000");
            QTest::addRow("%s, right", language)
                << lang << int(Qt::Key_Right) << QStringLiteral("seek 88000");
            QTest::addRow("%s, up", language) << lang << int(Qt::Key_Up) << QStringLiteral("volume 85");
            QTest::addRow("%s, down", language) << lang << int(Qt::Key_Down) << QStringLiteral("volume 75");
        }
    }
    void theVideoAreaTakesThePlayersKeys()
    {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(QString, call);
        CourseSectionContentPage *lessons = openLessons(language, true);
        QVERIFY(lessons);
        // Replaces the screen that lessons points to, so from here on the test works with the
        // navigator's top screen.
        lessons->openLesson(2);
        Navigator &nav = *m_harness.app()->navigator();
        auto *playing = qobject_cast<CourseSectionContentPage *>(nav.top());
        QVERIFY(playing && playing != lessons);
        QTRY_VERIFY(!playing->videoLoading());
        QTRY_COMPARE(playing->lessons()->status(), LoadStatus::Loaded);
        QTest::qWait(2600); // the list comes to the playing lesson
        QQuickWindow *window = m_harness.window();
        const QString playingName =
            m_harness.app()->records().sectionContentList.at(2).contentName.value_or(QString());
        // Two presses are enough if Tab enters the list on the playing row. Entering at row 0
        // would miss the name, since Tab does not go from lesson to lesson.
        QVERIFY(tabTo(playingName, 2));
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(window->activeFocusItem());
        QVERIFY(row && row->state().selected);
        QCOMPARE(row->role(), QAccessible::ListItem);

        // The subscribed student's row is followed by its own download button, then the video.
        QCOMPARE(
            pressAndHear(window, Qt::Key_Tab, 6),
            QStringList({text("download_button") + QLatin1Char(' ') + playingName,
                         text("lesson_player_video"), text("lesson_player_pause"), text("lesson_player_seek"),
                         text("lesson_player_mute"), text("lesson_player_volume")}));
        // The same walk carried on: with the six names above, nine stops in a fixed order after
        // the lesson row. A control added to the screen has to be added here too.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 3),
                 QStringList({text("lesson_player_speed"), text("lesson_player_full_screen"),
                              text("lesson_quality")}));
        // Backtab retraces the walk, from quality over full screen and speed to volume. The video
        // lies before that, so the forward search below comes to it by going round the end of the
        // tab order.
        QTest::keyClick(window, Qt::Key_Backtab);
        QTest::keyClick(window, Qt::Key_Backtab);
        QTest::keyClick(window, Qt::Key_Backtab);
        QVERIFY(tabTo(text("lesson_player_video"), 10));
        QVERIFY(focusRingShown(window));
        // One picture per language is enough, so it is taken for one of the five keys.
        if (key == Qt::Key_Space) {
            QTest::qWait(300);
            m_harness.shoot(language + QStringLiteral("-focus-video"));
        }
        auto *player = dynamic_cast<PicturePlayer *>(playing->player());
        QVERIFY(player);
        // Setting up the screen may already have sent commands to the player; clearing them leaves
        // just what the key press causes.
        player->calls.clear();
        QTest::keyClick(window, Qt::Key(key));
        // Compares the whole list, so a key that sends its command twice, or a second one beside
        // it, fails too.
        QCOMPARE(player->calls, QStringList{call});
        // The arrow keys must neither move the focus off the video nor leave the screen, so one
        // key can be pressed again and again.
        QCOMPARE(accessibleName(window->activeFocusItem()), text("lesson_player_video"));
        QCOMPARE(nav.routeNames(), QStringList({"course-sections", "course-section-content"}));
    }

    // Coming back to a lesson: the list marks what was watched, the bar offers the place left
    // and is heard as it shows; Tab reaches it after the list and Enter goes there. The speed
    // button opens its menu by Enter, the arrows choose, and the choice is the student's.
    void resumeBarAndSpeedMenuByKeyboard_data() { addLanguageRows(); }
    void resumeBarAndSpeedMenuByKeyboard()
    {
        QFETCH(QString, language);
        CourseSectionContentPage *lessons = openLessons(language, true);
        QVERIFY(lessons);
        // A reference into the app's records, not a copy: reloading the list changes what it
        // shows. The rows are read again further down, after the playing screen has loaded.
        const QList<CourseSectionContentListData> &rows = m_harness.app()->records().sectionContentList;
        WatchStore &watch = WatchStore::current();
        // Three stages out of 750 seconds: 700 (about 93 percent) is to count as watched, 250 (a
        // third) as partly watched, and 454 is the place to resume. They are saved before the
        // lesson opens, because the offer depends on them.
        QVERIFY(watch.saveProgress(lessons->lessons()->keyOf(rows.at(0)), 700000, 750000));
        QVERIFY(watch.saveProgress(lessons->lessons()->keyOf(rows.at(1)), 250000, 750000));
        QVERIFY(watch.saveProgress(lessons->lessons()->keyOf(rows.at(2)), 454000, 750000));
        // Has to be listening before the lesson opens, or the announcement of the offer could pass
        // unheard.
        AlertListener alerts;
        lessons->openLesson(2);
        Navigator &nav = *m_harness.app()->navigator();
        auto *playing = qobject_cast<CourseSectionContentPage *>(nav.top());
        QVERIFY(playing && playing != lessons);
        QTRY_VERIFY(!playing->videoLoading());
        QTRY_COMPARE(playing->lessons()->status(), LoadStatus::Loaded);
        QVERIFY(playing->resumeOffered());
        // 454000 ms is 454 seconds, and 7 * 60 + 34 = 454, hence 07:34.
        const QString offer = text("lesson_resume_at") + QStringLiteral(" 07:34");
        QTRY_VERIFY(alerts.heard.contains(offer));
        QTest::qWait(2600); // the list comes to the playing lesson

        QQuickWindow *window = m_harness.window();
        // Finds the description of a given row. The order of a ListView's child items says nothing
        // about their rows, so each candidate is matched by the index on its parent item.
        const auto described = [window](int row) {
            QQuickItem *item = findItem(window->contentItem(), nullptr, QStringLiteral("lessonItem"));
            for (QQuickItem *candidate : findItemsIf(window->contentItem(), [](QQuickItem *i) {
                     return i->objectName() == QLatin1String("lessonItem");
                 })) {
                if (candidate->parentItem() && candidate->parentItem()->property("index").toInt() == row)
                    item = candidate;
            }
            QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
            return node ? node->text(QAccessible::Description) : QString();
        };
        // Compares the end alone, because other details of the lesson may come first in the
        // description. The actual text is printed on failure.
        QVERIFY2(described(0).endsWith(text("lesson_watched")), qPrintable(described(0)));
        QVERIFY2(described(1).endsWith(text("lesson_part_watched")), qPrintable(described(1)));

        const QString playingName = rows.at(2).contentName.value_or(QString());
        QVERIFY(tabTo(playingName, 2));
        // The playing row's download button (the student is subscribed), then the offer.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 2),
                 QStringList({text("download_button") + u' ' + playingName, offer}));
        QVERIFY(focusRingShown(window));
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-resume-bar"));
        auto *player = dynamic_cast<PicturePlayer *>(playing->player());
        QVERIFY(player);
        player->calls.clear();
        // Return on the offer must send one seek to the saved 454000 ms, and the offer must be
        // withdrawn in the same step, without waiting.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(player->calls, QStringList{QStringLiteral("seek 454000")});
        QVERIFY(!playing->resumeOffered());
        // The bar has gone; the keyboard is on the video it moved.
        QCOMPARE(accessibleName(window->activeFocusItem()), text("lesson_player_video"));

        QVERIFY(tabTo(text("lesson_player_speed"), 10));
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(window->activeFocusItem());
        QVERIFY(button && button->role() == QAccessible::Button);
        // The starting speed. The row before this one saves 1.5, so the test depends on each row
        // beginning without a stored speed.
        QCOMPARE(button->text(QAccessible::Description), QStringLiteral("1\u00d7"));
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *firstSpeed = nullptr;
        // The menu opens in its own time; arrow keys sent before an item is visible would go
        // elsewhere.
        QTRY_VERIFY((firstSpeed = findItemIf(window->contentItem(), [](QQuickItem *i) {
                         return i->objectName() == QLatin1String("speedItem") && i->isVisible();
                     })) != nullptr);
        // The first Down is heard as 0.75 and the fourth as 1.5, which is therefore the speed that
        // Return picks below.
        QCOMPARE(pressAndHear(window, Qt::Key_Down, 4),
                 QStringList({QStringLiteral("0.75\u00d7"), QStringLiteral("1\u00d7"),
                              QStringLiteral("1.25\u00d7"), QStringLiteral("1.5\u00d7")}));
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-speed-menu"));
        QTest::keyClick(window, Qt::Key_Return);
        // The choice has to reach two places: the rate of the player now running, and the store,
        // from which later lessons can take it.
        QCOMPARE(playing->player()->rate(), 1.5);
        QCOMPARE(watch.speed(), std::optional<double>(1.5));
        // Closing the menu must hand the focus back to the button that opened it; this may take a
        // moment, so it is waited for.
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("lesson_player_speed"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(window->activeFocusItem())->text(QAccessible::Description),
            QStringLiteral("1.5\u00d7"));
    }

    // Escape first leaves full screen (however the student entered it) and only then goes back.
    void escapeLeavesFullScreenBeforeItGoesBack_data()
    {
        QTest::addColumn<QString>("language");
        // Holds the translation key and not the text, because data functions run before the test
        // body has started the harness in a language.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::newRow("ar, F on the video")
            << QStringLiteral("ar") << QStringLiteral("lesson_player_video") << int(Qt::Key_F);
        QTest::newRow("en, F on the video")
            << QStringLiteral("en") << QStringLiteral("lesson_player_video") << int(Qt::Key_F);
        QTest::newRow("ar, return on the full-screen button")
            << QStringLiteral("ar") << QStringLiteral("lesson_player_full_screen") << int(Qt::Key_Return);
        QTest::newRow("en, space on the full-screen button")
            << QStringLiteral("en") << QStringLiteral("lesson_player_full_screen") << int(Qt::Key_Space);
    }
    void escapeLeavesFullScreenBeforeItGoesBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, from);
        QFETCH(int, key);
        CourseSectionContentPage *lessons = openLessons(language, true);
        QVERIFY(lessons);
        lessons->openLesson(1);
        Navigator &nav = *m_harness.app()->navigator();
        auto *playing = qobject_cast<CourseSectionContentPage *>(nav.top());
        QVERIFY(playing && playing != lessons);
        QTRY_VERIFY(!playing->videoLoading());
        QQuickWindow *window = m_harness.window();
        // Uses the default limit of 15 presses, as the full-screen button comes late in the tab
        // order.
        QVERIFY(tabTo(Translations::text(from)));
        QTest::keyClick(window, Qt::Key(key));
        QVERIFY(playing->fullScreen());
        QTest::qWait(400);
        if (key == Qt::Key_F)
            m_harness.shoot(language + QStringLiteral("-focus-fullscreen"));
        // The full-screen button now leaves full screen, and says so.
        if (from == QLatin1String("lesson_player_full_screen"))
            QCOMPARE(accessibleName(window->activeFocusItem()), text("lesson_player_leave_full_screen"));

        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!playing->fullScreen());
        QCOMPARE(nav.routeNames(), QStringList({"course-sections", "course-section-content"}));
        // Not just a route of the same name but the same screen object: leaving full screen must
        // not reopen the lesson.
        QCOMPARE(nav.top(), playing);
        // The second Escape goes straight to the sections, since the playing screen replaced the
        // lessons list when it was opened.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(nav.routeNames(), QStringList({"course-sections"}));
    }

    // Worksheets by keyboard: the list, a worksheet opened with Enter, its document's page keys,
    // the zoom buttons, and Escape back to the same row of the list.
    void worksheetsByKeyboard_data() { addLanguageRows(); }
    void worksheetsByKeyboard()
    {
        QFETCH(QString, language);
        QVERIFY(m_harness.start(language, QSize(1366, 768)));
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        Navigator &nav = *app.navigator();
        nav.push(new Below, QStringLiteral("course-sections"));
        auto *worksheets = new WorksheetContentPage(app, 5, 4, QStringLiteral("الفيزياء"),
                                                    QStringLiteral("أوراق الوحدة الأولى"));
        nav.push(worksheets, QStringLiteral("worksheet-content"));
        QTRY_COMPARE(worksheets->worksheets()->status(), LoadStatus::Loaded);
        QQuickWindow *window = m_harness.window();
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("back_button"));
        const QString first = QStringLiteral("ورقة عمل 1: الحركة");
        const QString third = QStringLiteral("ورقة عمل 3: الحركة");
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 1), QStringList{first});
        // Stops on the third worksheet, two Downs from the first. The second one has the file that
        // is missing and could not be read.
        QCOMPARE(pressAndHear(window, Qt::Key_Down, 2).last(), third);
        QTest::keyClick(window, Qt::Key_Return);
        auto *pdf = qobject_cast<WorksheetPdfViewPage *>(nav.top());
        QVERIFY(pdf);
        QCOMPARE(pdf->worksheetName(), third);
        QTRY_COMPARE(pdf->loadState(), LoadStatus::Loaded);
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), text("back_button"));
        QTest::qWait(500);

        // The document is announced by the worksheet's name. The checks that follow make sure that
        // it is the document item itself that holds the focus.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 1), QStringList{third});
        QQuickItem *document = findItem(window->contentItem(), nullptr, QStringLiteral("worksheetDocument"));
        QVERIFY(document && document->hasActiveFocus());
        QVERIFY(focusRingShown(window));
        QQuickItem *viewer = findItem(document, "PdfMultiPageView", {});
        QVERIFY(viewer);
        // Pages count from 0, so the document's two pages are 0 and 1.
        QCOMPARE(viewer->property("currentPage").toInt(), 0);
        QTest::keyClick(window, Qt::Key_PageDown);
        QTRY_COMPARE(viewer->property("currentPage").toInt(), 1);
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-focus-worksheet-document"));
        QTest::keyClick(window, Qt::Key_Home);
        QTRY_COMPARE(viewer->property("currentPage").toInt(), 0);

        // After the second Tab the focus is on zoom in, so the two presses below, one with Space
        // and one with Return, both enlarge and bring the counter to 3.
        QCOMPARE(pressAndHear(window, Qt::Key_Tab, 2),
                 QStringList({text("worksheet_pdf_zoom_out"), text("worksheet_pdf_zoom_in")}));
        QTest::keyClick(window, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(pdf->zoomCounter(), 3.0);
        // The zoomed page is drawn before the student goes back.
        QTRY_COMPARE(viewer->property("currentPageRenderingStatus").toInt(), 1 /* Image.Ready */);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(nav.routeNames(), QStringList({"course-sections", "worksheet-content"}));
        // The list must remember the row it was left from; falling back to the back button or the
        // first row would make the student search again.
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), third);
        QVERIFY(focusRingShown(window));
    }

    // A student who zooms and closes the worksheet at once (or closes it while its first page is
    // still being drawn) gets the list back, and the next worksheet opens and draws.
    void closingAWorksheetWhileItDraws_data()
    {
        QTest::addColumn<int>("zooms");
        // Zero zooms sends Escape as soon as the document is loaded, with no wait for its first
        // page to be drawn.
        QTest::newRow("while the first page draws") << 0;
        QTest::newRow("right after a zoom") << 1;
        QTest::newRow("right after three zooms") << 3;
    }
    void closingAWorksheetWhileItDraws()
    {
        QFETCH(int, zooms);
        QVERIFY(m_harness.start(QStringLiteral("ar"), QSize(1366, 768)));
        MyApp &app = *m_harness.app();
        Navigator &nav = *app.navigator();
        nav.push(new Below, QStringLiteral("course-sections"));
        auto *worksheets = new WorksheetContentPage(app, 5, 4, QStringLiteral("الفيزياء"),
                                                    QStringLiteral("أوراق الوحدة الأولى"));
        nav.push(worksheets, QStringLiteral("worksheet-content"));
        QTRY_COMPARE(worksheets->worksheets()->status(), LoadStatus::Loaded);
        QQuickWindow *window = m_harness.window();
        for (int round = 0; round < 2; ++round) {
            // Round 0 opens row 2 and round 1 opens row 3, both past row 1 with its missing file.
            worksheets->openWorksheet(2 + round);
            auto *pdf = qobject_cast<WorksheetPdfViewPage *>(nav.top());
            QVERIFY(pdf);
            QTRY_COMPARE(pdf->loadState(), LoadStatus::Loaded);
            QQuickItem *viewer = nullptr;
            QTRY_VERIFY((viewer = findItem(window->contentItem(), "PdfMultiPageView", {})));
            if (round == 1) {
                // The one opened after: the student reads it.
                QTRY_COMPARE(viewer->property("currentPageRenderingStatus").toInt(), 1 /* Image.Ready */);
                // The second document stays open, so cleanup() closes the app with a worksheet on
                // screen.
                break;
            }
            // Zooms through the page object and goes on to Escape with no wait in between, so that
            // the drawing they start can still be under way when the screen closes.
            for (int i = 0; i < zooms; ++i)
                pdf->zoomIn();
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_COMPARE(nav.routeNames(), QStringList({"course-sections", "worksheet-content"}));
        }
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
        // Checked a second time after the wait, as a document that loaded may still fail once its
        // pages are drawn.
        QCOMPARE(pdf->loadState(), LoadStatus::Loaded);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf"));
        pdf->zoomIn();
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf-zoom2"));
        pdf->goBack();

        // Row 1 has the address that is answered with a 404, so this screen has to end in its
        // failed state.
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
        // Replaces the single-page "meta" from worksheetsAnswer(), so that the twelve rows now
        // claim a second page.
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
        // The held answer stays with the service until releaseHeld(), which gives the test a
        // steady loading state to picture before the error arrives.
        FakeResponse secondPage = FakeResponse::withStatus(500);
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
        // Asks for the next page directly instead of scrolling. Waiting for one held request then
        // proves that it has reached the service.
        paged->worksheets()->loadPageContents();
        QTRY_COMPARE(m_service->heldCount(), 1);
        QTest::qWait(400);
        m_harness.shoot(language + QStringLiteral("-worksheets-spinner-bar"));
        // Created before the answer is released, so the error's announcement cannot come too early
        // to be heard.
        const AlertListener alerts;
        m_service->releaseHeld();
        QTRY_VERIFY(paged->worksheets()->pageFailed());
        // The error bar is read out as it shows.
        QTRY_COMPARE(alerts.heard, QStringList{Translations::text(QStringLiteral("connection_error_msg1"))});
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-worksheets-error-bar"));
        // Takes the paged list off again, so the lessons screens below start from the plain
        // screen.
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
        QVERIFY(playing && playing != lessons);
        QTRY_VERIFY(!playing->videoLoading());
        QTRY_COMPARE(playing->lessons()->status(), LoadStatus::Loaded);
        // The list comes to the playing lesson 2 seconds after it is reloaded.
        QTest::qWait(2600);
        m_harness.shoot(language + QStringLiteral("-lesson-playing"));

        // Switched through the screen itself, since the keys are covered by the Escape test, and
        // switched back afterwards so that the next lesson opens at normal size.
        playing->toggleFullScreen();
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-lesson-fullscreen"));
        playing->toggleFullScreen();

        // A lesson without a video.
        app.records().sectionContentList[3].vimeoVideoFiles = QJsonArray();
        // Called on playing, as the earlier lessons screen has been replaced. The video files were
        // emptied just before, once the list had loaded, because opening reads from those records
        // while the service would still send the files.
        playing->openLesson(3);
        auto *silent = qobject_cast<CourseSectionContentPage *>(nav.top());
        QVERIFY(silent && silent != playing);
        // Loading must come to an end even when there is no video, or the screen would wait
        // forever.
        QTRY_VERIFY(!silent->videoLoading());
        QTest::qWait(600);
        m_harness.shoot(language + QStringLiteral("-lesson-no-video"));
        silent->goBack();
        // One step back is enough after three lesson screens, as each of them took the place of
        // the one before.
        QCOMPARE(nav.routeNames(), QStringList({"course-sections"}));
        QTest::qWait(200);
    }
};

// The class and its Q_OBJECT are in a source file, so moc's output is included at the end, after
// the class it refers to.
QIRO_GUI_TEST_MAIN(TestLessonViews)
#include "tst_lessonviews.moc"

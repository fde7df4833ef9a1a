// What a lesson costs, against the stand-in service with its real videos, in the real window: the
// quality menu shows each rendition's size as the service serves its file, asked once a run; the
// data saver makes a lesson without a chosen quality fetch its smallest rendition, and a chosen
// quality wins either way. What was fetched is read from the service's own request log, not
// from the program's idea of it. Screenshots of the menu with the sizes in Arabic and English.
#include "app/my_app.h"
#include "app/navigator.h"
#include "devserver.h"
#include "language/translations.h"
#include "media.h"
#include "model/course_section_content_list_data.h"
#include "player/lesson_player.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/screen_routes.h"
#include "services/downloads.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/course_screens.h"
#include "support/video_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "utilities/services.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace qiro;
using namespace qiro::test;

namespace {

// Amna, the stand-in's subscribed student, and the course her subscription covers; its first
// video section, whose lessons are numbered from 1.
constexpr int kSubscribedCourse = 135;
constexpr int kFirstVideoSection = kSubscribedCourse * 100 + 1;
constexpr int kWaitMs = 60'000;

// One line of the stand-in's request log.
struct LoggedRequest
{
    QString method;
    QString target;
    int status = 0;
};

QList<LoggedRequest> readRequestLog(const QString &path)
{
    QList<LoggedRequest> requests;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.isEmpty())
            continue;
        requests.append({line.value(QStringLiteral("method")).toString(),
                         line.value(QStringLiteral("target")).toString(),
                         line.value(QStringLiteral("status")).toInt()});
    }
    return requests;
}

// The renditions ("240p") whose video file was asked for with `method`, each once, in the order
// first asked.
QStringList videosAsked(const QList<LoggedRequest> &log, const QString &method)
{
    static const QString prefix = QStringLiteral("/video/");
    static const QString suffix = QStringLiteral(".mp4");
    QStringList names;
    for (const LoggedRequest &request : log) {
        if (request.method != method || !request.target.startsWith(prefix) ||
            !request.target.endsWith(suffix))
            continue;
        const QString name =
            request.target.mid(prefix.size(), request.target.size() - prefix.size() - suffix.size());
        if (!names.contains(name))
            names << name;
    }
    return names;
}

qsizetype countAsked(const QList<LoggedRequest> &log, const QString &method)
{
    return std::count_if(log.cbegin(), log.cend(), [&method](const LoggedRequest &request) {
        return request.method == method && request.target.startsWith(QLatin1String("/video/"));
    });
}

// A label as read, without the marks that keep its parts in their own direction.
QString withoutMarks(QString text)
{
    for (const char16_t mark : {u'\u200E', u'\u200F', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// Whether every label carries more than its rendition's name.
bool allSized(const QStringList &labels, const QStringList &names)
{
    if (labels.size() != names.size())
        return false;
    for (int i = 0; i < labels.size(); ++i) {
        if (withoutMarks(labels.at(i)) == names.at(i))
            return false;
    }
    return true;
}

// What a student reads for a file of `bytes`: its megabytes with one decimal, in the language's
// own words.
QString shownMegabytes(qint64 bytes)
{
    return Translations::text(QStringLiteral("data_size_mb"))
        .arg(QString::number(double(bytes) / 1'000'000.0, 'f', 1));
}

} // namespace

class TestWatchingCostFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<QTemporaryDir> m_logDir;
    std::unique_ptr<Services> m_services;
    ViewHarness m_harness{QStringLiteral("player")};
    WarningCollector m_warnings;

    template <typename T> T *top() { return qobject_cast<T *>(m_harness.app()->navigator()->top()); }

    [[nodiscard]] QString logPath() const { return m_logDir->filePath(QStringLiteral("requests.jsonl")); }

    // The stand-in with its videos and a request log of its own, the program's requests going to it.
    VideoServiceStart startService()
    {
        m_logDir = std::make_unique<QTemporaryDir>();
        devserver::DevServerOptions options;
        options.logFile = logPath();
        return startServingVideos(m_server, options);
    }

    // The row of lesson number `number` of the section, as the service numbers it; -1 when the
    // page holds none.
    static int rowOfLesson(CourseSectionContentPage *list, int number)
    {
        const QList<CourseSectionContentListData> &records = list->lessons()->records();
        for (int row = 0; row < records.size(); ++row) {
            if (records.at(row).identifier.value_or(QJsonValue()).toInteger() ==
                qint64(kFirstVideoSection) * 1000 + number)
                return row;
        }
        return -1;
    }

    // The lesson screen that replaced the list for `row`, its video handed to the player.
    CourseSectionContentPage *openLesson(CourseSectionContentPage *list, int row)
    {
        list->openLesson(row);
        auto *lesson = top<CourseSectionContentPage>();
        if (!lesson || lesson == list ||
            !QTest::qWaitFor([lesson] { return !lesson->videoLoading(); }, 20'000))
            return nullptr;
        return lesson;
    }

    // The menu entries the window shows, by what a screen reader calls them.
    [[nodiscard]] QStringList shownMenuEntries() const
    {
        QStringList names;
        for (QQuickItem *item : findItemsIf(m_harness.window()->contentItem(), [](QQuickItem *item) {
                 return item->isVisible() && item->inherits("QQuickMenuItem");
             }))
            names << accessibleName(item);
        return names;
    }

    // The quality menu as a student opens it: a click on its button; true once it is open.
    bool openQualityMenu()
    {
        // The button of the screen on top, once its route has come in.
        QQuickItem *button = nullptr;
        const bool shown = QTest::qWaitFor(
            [this, &button] {
                button = findItemIf(m_harness.window()->contentItem(), [](QQuickItem *item) {
                    return item->objectName() == QLatin1String("qualityButton") && item->isVisible() &&
                           onTopRoute(item);
                });
                return button != nullptr;
            },
            10'000);
        if (!shown)
            return false;
        QTest::mouseClick(m_harness.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        return QTest::qWaitFor([this] { return menuOpened(); }, 10'000);
    }

    // The menu whose entries the window shows; none while it is closed.
    [[nodiscard]] QObject *shownMenu() const
    {
        QQuickItem *entry = findItemIf(m_harness.window()->contentItem(),
                                       [](QQuickItem *item) { return item->inherits("QQuickMenuItem"); });
        return entry ? entry->property("menu").value<QObject *>() : nullptr;
    }

    [[nodiscard]] bool menuOpened() const
    {
        QObject *menu = shownMenu();
        return menu && menu->property("opened").toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(player::VlcInstance::initialise());
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install();
    }

    void init()
    {
        // A lesson kept on the disk by another test would play with no request at all.
        QDir(Downloads::defaultFolder()).removeRecursively();
        m_services = std::make_unique<Services>();
    }

    void cleanup()
    {
        m_harness.reset();
        m_server.reset();
        // Connections kept open to a service that has gone would hold on to nothing.
        MyHttpOverrides::shutdown();
        m_services.reset();
        m_logDir.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void cleanupTestCase()
    {
        m_warnings.uninstall();
        player::VlcInstance::shutdown();
    }

    void qualityMenuShowsTheServedSizes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void qualityMenuShowsTheServedSizes()
    {
        QFETCH(QString, language);
        const VideoServiceStart started = startService();
        if (started == VideoServiceStart::ToolMissing)
            QSKIP("ffmpeg is not installed");
        QVERIFY2(started == VideoServiceStart::Started, "the stand-in service did not start with its videos");
        ViewHarness::prepareSettings(language);
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        registerScreenRoutes(m_harness.app()->routes());
        CourseSectionContentPage *list = openLessonList(*m_harness.app(), kSubscribedCourse);
        QVERIFY(list);
        // Lesson 1 comes in all five renditions.
        const int row = rowOfLesson(list, 1);
        QVERIFY(row >= 0);
        CourseSectionContentPage *lesson = openLesson(list, row);
        QVERIFY(lesson);
        const QVariantList items = lesson->qualityItems();
        QCOMPARE(items.size(), devserver::MediaLibrary::videoQualities().size());
        // Nothing is asked before the student looks.
        QCOMPARE(countAsked(readRequestLog(logPath()), QStringLiteral("HEAD")), 0);

        QVERIFY(openQualityMenu());
        QStringList names;
        for (const QVariant &item : items)
            names << item.toMap().value(QStringLiteral("publicName")).toString();
        QTRY_VERIFY_WITH_TIMEOUT(allSized(lesson->qualityLabels(), names), 30'000);

        // Each entry is its rendition's name and the size of the file the service serves for it.
        QStringList expected;
        for (int i = 0; i < names.size(); ++i) {
            const qint64 served = m_server->media().video(names.at(i)).data.size();
            QVERIFY(served > 0);
            QCOMPARE(lesson->qualitySizes().at(i), std::optional<qint64>(served));
            expected << names.at(i) + QStringLiteral(" · ") + shownMegabytes(served);
        }
        QStringList shown;
        for (const QString &label : lesson->qualityLabels())
            shown << withoutMarks(label);
        QCOMPARE(shown, expected);
        // A student who cannot see the menu hears the same.
        QTRY_COMPARE(shownMenuEntries(), lesson->qualityLabels());
        // Each size came from a HEAD request to the service, not from fetching the file.
        const QList<LoggedRequest> asked = readRequestLog(logPath());
        QStringList sortedNames = names;
        QStringList headed = videosAsked(asked, QStringLiteral("HEAD"));
        sortedNames.sort();
        headed.sort();
        QCOMPARE(headed, sortedNames);
        QCOMPARE(countAsked(asked, QStringLiteral("HEAD")), qsizetype(names.size()));
        QCOMPARE(videosAsked(asked, QStringLiteral("GET")), QStringList());
        m_harness.shoot(language + QStringLiteral("-quality-menu-served-sizes"));

        // The sizes are kept for the run: the menu opened again, and the screen of another
        // quality, show them without asking again.
        QObject *menu = shownMenu();
        QVERIFY(menu);
        QTest::keyClick(m_harness.window(), Qt::Key_Escape);
        // Until it has faded out, a click on the button opens no menu (Qt's popups do not reopen
        // while they close): the student's next click comes after.
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(openQualityMenu());
        const int other = names.indexOf(QStringLiteral("540p"));
        QVERIFY(other >= 0 && other != lesson->chosenQuality());
        QQuickItem *entry = findItemIf(m_harness.window()->contentItem(), [other](QQuickItem *item) {
            return item->isVisible() && item->inherits("QQuickMenuItem") &&
                   item->property("index") == QVariant(other);
        });
        QVERIFY(entry);
        QTest::mouseClick(m_harness.window(), Qt::LeftButton, {},
                          entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
        auto *replaced = top<CourseSectionContentPage>();
        QVERIFY(replaced && replaced != lesson);
        QTRY_VERIFY_WITH_TIMEOUT(!replaced->videoLoading(), 20'000);
        QCOMPARE(replaced->chosenQuality(), other);
        QStringList again;
        for (const QString &label : replaced->qualityLabels())
            again << withoutMarks(label);
        QCOMPARE(again, expected);
        QVERIFY(openQualityMenu());
        QTRY_COMPARE(shownMenuEntries(), replaced->qualityLabels());
        QCOMPARE(countAsked(readRequestLog(logPath()), QStringLiteral("HEAD")), qsizetype(names.size()));
    }

    // Lesson numbers of the stand-in: 1 has all five renditions, 7 lacks 360p, 4 has only 240p
    // and 1080p (240p first, as in every lesson). A saved quality is its rendition's quality
    // text, which the service makes the name twice over.
    void dataSaverFetchesTheSmallest_data()
    {
        QTest::addColumn<int>("lessonNumber");
        QTest::addColumn<bool>("dataSaver");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("played");

        QTest::newRow("all five, usual rule") << 1 << false << QString() << QStringLiteral("360p");
        QTest::newRow("all five, data saver") << 1 << true << QString() << QStringLiteral("240p");
        QTest::newRow("all five, saved, no saver")
            << 1 << false << QStringLiteral("720p") << QStringLiteral("720p");
        QTest::newRow("all five, saved beats the saver")
            << 1 << true << QStringLiteral("720p") << QStringLiteral("720p");
        QTest::newRow("no 360p, usual rule") << 7 << false << QString() << QStringLiteral("540p");
        QTest::newRow("no 360p, data saver") << 7 << true << QString() << QStringLiteral("240p");
        QTest::newRow("no 360p, saved 360p missing")
            << 7 << true << QStringLiteral("360p") << QStringLiteral("240p");
        QTest::newRow("240p and 1080p, usual rule") << 4 << false << QString() << QStringLiteral("240p");
        QTest::newRow("240p and 1080p, data saver") << 4 << true << QString() << QStringLiteral("240p");
        QTest::newRow("240p and 1080p, saved beats the saver")
            << 4 << true << QStringLiteral("1080p") << QStringLiteral("1080p");
    }
    void dataSaverFetchesTheSmallest()
    {
        QFETCH(int, lessonNumber);
        QFETCH(bool, dataSaver);
        QFETCH(QString, saved);
        QFETCH(QString, played);
        const VideoServiceStart started = startService();
        if (started == VideoServiceStart::ToolMissing)
            QSKIP("ffmpeg is not installed");
        QVERIFY2(started == VideoServiceStart::Started, "the stand-in service did not start with its videos");
        ViewHarness::prepareSettings(QStringLiteral("ar"));
        QVERIFY(saveDataSaverMode(dataSaver));
        if (!saved.isEmpty())
            QVERIFY(saveVideoQuality(saved + saved));
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        app.setLessonPlayers(player::vlcLessonPlayers());
        registerScreenRoutes(app.routes());
        CourseSectionContentPage *list = openLessonList(app, kSubscribedCourse);
        QVERIFY(list);
        const int row = rowOfLesson(list, lessonNumber);
        QVERIFY(row >= 0);
        QCOMPARE(videosAsked(readRequestLog(logPath()), QStringLiteral("GET")), QStringList());

        CourseSectionContentPage *lesson = openLesson(list, row);
        QVERIFY(lesson);
        QVERIFY(lesson->chosenQuality() >= 0);
        QCOMPARE(
            lesson->qualityItems().at(lesson->chosenQuality()).toMap().value(QStringLiteral("publicName")),
            QVariant(played));
        // The player fetches the rendition from the service, and only that one.
        LessonPlayer *player = lesson->player();
        QVERIFY(qobject_cast<player::VlcLessonPlayer *>(player));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), LessonPlayer::Playing, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!videosAsked(readRequestLog(logPath()), QStringLiteral("GET")).isEmpty(),
                                 kWaitMs);
        const QList<LoggedRequest> asked = readRequestLog(logPath());
        QCOMPARE(videosAsked(asked, QStringLiteral("GET")), QStringList{played});
        for (const LoggedRequest &request : asked) {
            if (request.target.startsWith(QLatin1String("/video/")))
                QVERIFY2(request.status == 200 || request.status == 206,
                         qPrintable(request.target + QLatin1Char(' ') + QString::number(request.status)));
        }
        lesson->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), LessonPlayer::Stopped, kWaitMs);
    }
};

QIRO_GUI_TEST_MAIN(TestWatchingCostFlow)
#include "tst_watchingcostflow.moc"

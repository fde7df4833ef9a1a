// A student comes back to a lesson: it starts from its beginning and offers the place they left,
// the lesson list shows what was watched, and the speed they chose stays theirs.
#include "app/my_app.h"
#include "player/lesson_player.h"
#include "screens/course_section_content_screen.h"
#include "screens/navigation_home_screen.h"
#include "services/watch_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/models.h"
#include "support/screen_fixture.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

using namespace qiro;
using namespace qiro::test;

namespace {

constexpr char kContents[] = "/course/5/section/9/contents";
constexpr qint64 kLessonMs = 1200000; // 20 minutes

// A player the test moves through a lesson as libVLC would report it.
class DrivenPlayer final : public LessonPlayer
{
public:
    using LessonPlayer::LessonPlayer;

    // The media is open: its length is known and it can seek.
    void open(qint64 length)
    {
        m_length = length;
        m_seekable = true;
        Q_EMIT stateChanged();
        Q_EMIT positionChanged();
    }
    // Plays on to `position`, reporting as it goes.
    void playTo(qint64 position)
    {
        setState(Playing);
        for (qint64 at = m_position + 250; at < position; at += 250) {
            m_position = at;
            Q_EMIT positionChanged();
        }
        m_position = position;
        Q_EMIT positionChanged();
    }
    void end()
    {
        m_position = m_length;
        Q_EMIT positionChanged();
        setState(Ended);
    }

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    [[nodiscard]] qint64 position() const override { return m_position; }
    [[nodiscard]] qint64 length() const override { return m_length; }
    [[nodiscard]] bool seekable() const override { return m_seekable; }
    [[nodiscard]] float bufferingProgress() const override { return 100.0F; }
    [[nodiscard]] int volume() const override { return 100; }
    [[nodiscard]] bool muted() const override { return false; }
    [[nodiscard]] QImage frame() const override { return {}; }

    void playSingle(const QUrl &url) override
    {
        m_source = url;
        m_position = 0;
        setState(Opening);
    }
    void applyEqualizer(const EqualizerSettings &) override {}
    void play() override { setState(Playing); }
    void pause() override
    {
        if (m_state == Playing)
            setState(Paused);
    }
    void togglePause() override {}
    void seek(qint64 positionMs) override
    {
        if (!m_seekable)
            return;
        seeks << positionMs;
        m_position = positionMs;
        Q_EMIT positionChanged();
    }
    void setVolume(int) override {}
    void setMuted(bool) override {}
    void release() override { setState(Stopped); }

    QList<qint64> seeks;

private:
    void setState(State state)
    {
        if (m_state == state)
            return;
        m_state = state;
        Q_EMIT stateChanged();
    }

    State m_state = Idle;
    QUrl m_source;
    qint64 m_position = 0;
    qint64 m_length = 0;
    bool m_seekable = false;
};

QJsonObject lessonsPage(int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i) {
        QJsonArray files;
        for (const char *name : {"240p", "360p", "720p"})
            files.append(QJsonObject{
                {"video_info", QJsonObject{{"quality", "sd"}, {"public_name", name}}},
                {"video_link",
                 QStringLiteral("https://cdn.example/%1/%2.mp4").arg(i).arg(QLatin1String(name))}});
        data.append(QJsonObject{{"identifier", 100 + i},
                                {"courseId", 5},
                                {"courseSectionId", 9},
                                {"contentName", QStringLiteral("الدرس %1").arg(i + 1)},
                                {"thumbnailImage", ""},
                                {"vimeoVideoFiles", files},
                                {"vimeoVideoDuration", "20:00"}});
    }
    return {{"data", data},
            {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", 1}, {"total_pages", 1}}}}}};
}

} // namespace

class TestWatchProgress : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    // The section's lessons, loaded as the sections screen opens them, and the screen for
    // lesson `index`, its media open.
    CourseSectionContentPage *openLesson(int index)
    {
        if (m_app->records().sectionContentList.isEmpty()) {
            auto *list = new CourseSectionContentPage(*m_app, QJsonObject(), 5, QStringLiteral("الفيزياء"),
                                                      true, 9, QStringLiteral("الوحدة الأولى"), std::nullopt);
            m_app->navigator()->push(list, QStringLiteral("course-section-content"));
            if (!QTest::qWaitFor([list] { return list->lessons()->status() == LoadStatus::Loaded; }))
                return nullptr;
            m_app->navigator()->close(list);
        }
        auto *screen = new CourseSectionContentPage(*m_app, QJsonObject(), 5, QStringLiteral("الفيزياء"),
                                                    true, 9, QStringLiteral("الوحدة الأولى"), index);
        m_app->navigator()->push(screen, QStringLiteral("course-section-content"));
        if (!QTest::qWaitFor([screen] { return !screen->videoLoading(); }))
            return nullptr;
        return screen;
    }

    static DrivenPlayer *playerOf(CourseSectionContentPage *screen)
    {
        return dynamic_cast<DrivenPlayer *>(screen->player());
    }

    static int markOf(CourseSectionContentPage *screen, int row)
    {
        return modelRows(screen->lessons()).at(row).toMap().value(QStringLiteral("watchMark")).toInt();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(m_service, m_app));
        m_app->setLessonPlayers([](QObject *parent) -> LessonPlayer * { return new DrivenPlayer(parent); });
        m_service->on("GET", QLatin1String(kContents), FakeResponse::json(lessonsPage(3)));
    }

    void cleanup() { m_fixture.reset(); }

    // Watched, left (by pausing, seeking or closing), opened again: the lesson starts from its
    // beginning and offers the place; one press goes there, once the player can seek.
    void aLessonLeftIsOfferedAgain_data()
    {
        QTest::addColumn<QString>("leaving");
        // Whether the place is written before the screen closes.
        QTest::addColumn<bool>("keptAtOnce");
        QTest::newRow("close while playing") << QStringLiteral("close") << false;
        QTest::newRow("pause, then close") << QStringLiteral("pause") << true;
        QTest::newRow("seek, then close") << QStringLiteral("seek") << true;
    }
    void aLessonLeftIsOfferedAgain()
    {
        QFETCH(QString, leaving);
        QFETCH(bool, keptAtOnce);
        CourseSectionContentPage *first = openLesson(1);
        QVERIFY(first);
        QVERIFY(!first->resumeOffered());
        DrivenPlayer *player = playerOf(first);
        player->open(kLessonMs);
        player->playTo(60000);
        if (leaving == QLatin1String("pause")) {
            player->playTo(754000);
            player->pause();
        } else if (leaving == QLatin1String("seek")) {
            player->seek(754000);
        } else {
            player->playTo(754000);
        }
        const std::optional<LessonProgress> kept =
            WatchStore::current().progress(QStringLiteral("5/9/id:101"));
        QCOMPARE(kept.has_value() && kept->positionMs == 754000, keptAtOnce);
        first->goBack();
        QCOMPARE(WatchStore::current().progress(QStringLiteral("5/9/id:101")),
                 (LessonProgress{754000, kLessonMs, false}));

        CourseSectionContentPage *again = openLesson(1);
        QVERIFY(again);
        DrivenPlayer *next = playerOf(again);
        QVERIFY(again->resumeOffered());
        QCOMPARE(again->resumeClock(), QStringLiteral("12:34"));
        // It starts from the beginning: nothing seeks before the student asks.
        QCOMPARE(next->position(), 0);
        QCOMPARE(next->seeks, QList<qint64>());
        // Pressed before the media can seek, the jump waits for it.
        again->resume();
        QVERIFY(!again->resumeOffered());
        QCOMPARE(next->seeks, QList<qint64>());
        next->open(kLessonMs);
        QCOMPARE(next->seeks, QList<qint64>{754000});
        QCOMPARE(next->position(), 754000);
        // Another lesson of the section has nothing to offer.
        again->goBack();
        CourseSectionContentPage *other = openLesson(2);
        QVERIFY(other);
        QVERIFY(!other->resumeOffered());
    }

    // A quality change starts the same lesson again from its beginning and offers where it was.
    void aQualityChangeOffersThePosition()
    {
        CourseSectionContentPage *first = openLesson(0);
        QVERIFY(first);
        playerOf(first)->open(kLessonMs);
        playerOf(first)->playTo(305000);
        first->chooseQuality(2);
        auto *replacement = qobject_cast<CourseSectionContentPage *>(m_app->navigator()->top());
        QVERIFY(replacement && replacement != first);
        QTRY_VERIFY(!replacement->videoLoading());
        QCOMPARE(replacement->player()->source(), QUrl(QStringLiteral("https://cdn.example/0/720p.mp4")));
        QVERIFY(replacement->resumeOffered());
        QCOMPARE(replacement->resumeClock(), QStringLiteral("05:05"));
        playerOf(replacement)->open(kLessonMs);
        QCOMPARE(playerOf(replacement)->seeks, QList<qint64>());
        QCOMPARE(replacement->player()->position(), 0);
    }

    // The offer goes after its time, but not while the student is on it; while it stands, the
    // lesson's new start does not overwrite the kept place.
    void theOfferLastsAFewSeconds()
    {
        CourseSectionContentPage *first = openLesson(0);
        QVERIFY(first);
        playerOf(first)->open(kLessonMs);
        playerOf(first)->playTo(400000);
        first->goBack();

        CourseSectionContentPage *again = openLesson(0);
        QVERIFY(again);
        again->setResumeOfferMs(50);
        again->holdResumeOffer(true);
        playerOf(again)->open(kLessonMs);
        playerOf(again)->playTo(3000);
        playerOf(again)->pause();
        QSignalSpy changed(again, &CourseSectionContentPage::resumeChanged);
        QVERIFY(!changed.wait(300));
        QVERIFY(again->resumeOffered());
        again->goBack();
        QCOMPARE(WatchStore::current().progress(QStringLiteral("5/9/id:100"))->positionMs, 400000);

        CourseSectionContentPage *third = openLesson(0);
        QVERIFY(third);
        QVERIFY(third->resumeOffered());
        third->setResumeOfferMs(50);
        third->holdResumeOffer(true);
        third->holdResumeOffer(false);
        QTRY_VERIFY(!third->resumeOffered());
        // From here on the place is kept as the student watches.
        playerOf(third)->open(kLessonMs);
        playerOf(third)->playTo(9000);
        playerOf(third)->pause();
        QCOMPARE(WatchStore::current().progress(QStringLiteral("5/9/id:100"))->positionMs, 9000);
    }

    // The list marks a lesson part-watched once begun and watched from 90 % on (or at its
    // end), for the student who watched it, and redraws as it happens.
    void theListMarksWhatWasWatched()
    {
        CourseSectionContentPage *screen = openLesson(0);
        QVERIFY(screen);
        QTRY_COMPARE(screen->lessons()->rowCount(), 3);
        QCOMPARE(markOf(screen, 0), int(CourseSectionContentPage::Unwatched));
        DrivenPlayer *player = playerOf(screen);
        player->open(kLessonMs);
        player->playTo(600000);
        player->pause();
        QCOMPARE(markOf(screen, 0), int(CourseSectionContentPage::PartWatched));
        QCOMPARE(modelRows(screen->lessons()).at(0).toMap().value(QStringLiteral("watchedShare")).toDouble(),
                 0.5);
        player->playTo(1079000);
        player->pause();
        QCOMPARE(markOf(screen, 0), int(CourseSectionContentPage::PartWatched));
        player->playTo(1080000);
        player->pause();
        QCOMPARE(markOf(screen, 0), int(CourseSectionContentPage::Watched));
        QCOMPARE(markOf(screen, 1), int(CourseSectionContentPage::Unwatched));
        screen->goBack();

        CourseSectionContentPage *second = openLesson(1);
        QVERIFY(second);
        playerOf(second)->open(kLessonMs);
        playerOf(second)->playTo(5000);
        playerOf(second)->end();
        QCOMPARE(markOf(second, 1), int(CourseSectionContentPage::Watched));
        second->goBack();

        // Run to its end, it starts over next time: nothing to offer.
        CourseSectionContentPage *third = openLesson(1);
        QVERIFY(third);
        QVERIFY(!third->resumeOffered());
        QCOMPARE(markOf(third, 0), int(CourseSectionContentPage::Watched));
        QCOMPARE(markOf(third, 2), int(CourseSectionContentPage::Unwatched));

        // Another student on this computer has watched nothing.
        WatchStore::current().setStudent(QStringLiteral("student-99"));
        QCOMPARE(markOf(third, 0), int(CourseSectionContentPage::Unwatched));
    }

    // The speed chosen in the controls is the student's own for every later lesson; another
    // student (who reaches the main screen signed in) has theirs.
    void theSpeedIsRememberedPerStudent()
    {
        const auto arriveAs = [this](int identifier) {
            const QJsonObject user{
                {"code", 200}, {"userInfo", QJsonObject{{"data", QJsonObject{{"identifier", identifier}}}}}};
            auto *home = new NavigationHomeScreen(*m_app, RequestResult(), user, 0);
            delete home;
        };
        arriveAs(1);
        CourseSectionContentPage *first = openLesson(0);
        QVERIFY(first);
        QCOMPARE(first->player()->rate(), 1.0);
        first->player()->setRate(1.5);
        first->goBack();
        CourseSectionContentPage *second = openLesson(2);
        QVERIFY(second);
        QCOMPARE(second->player()->rate(), 1.5);
        second->goBack();

        arriveAs(2);
        CourseSectionContentPage *someoneElse = openLesson(2);
        QVERIFY(someoneElse);
        QCOMPARE(someoneElse->player()->rate(), 1.0);
        someoneElse->goBack();

        arriveAs(1);
        CourseSectionContentPage *back = openLesson(0);
        QVERIFY(back);
        QCOMPARE(back->player()->rate(), 1.5);
    }
};

QIRO_GUI_TEST_MAIN(TestWatchProgress)
#include "tst_watchprogress.moc"

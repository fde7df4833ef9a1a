#pragma once

#include "app/paged_list_model.h"
#include "app/routes.h"
#include "app/screen.h"
#include "model/course_section_content_list_data.h"
#include "player/lesson_player.h"
#include "services/networking.h"
#include "services/watch_store.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// The lessons of a section, as rows with the roles thumbnailImage, contentName and
// vimeoVideoDuration, and how far the student got in each: watchMark (a LessonMark) and
// watchedShare (0..1).
class LessonListModel final : public RecordPagedListModel<CourseSectionContentListData>
{
    Q_OBJECT

public:
    enum Role
    {
        ThumbnailImageRole = Qt::UserRole + 1,
        ContentNameRole,
        VimeoVideoDurationRole,
        WatchMarkRole,
        WatchedShareRole,
    };

    LessonListModel(Screen &screen, QList<CourseSectionContentListData> &records, int courseId, int sectionId,
                    WatchStore &watch);

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    // The key of a lesson of this section in the watch store.
    [[nodiscard]] QString keyOf(const CourseSectionContentListData &record) const;
    // The kept progress of the lesson at `key` changed: its row redraws.
    void progressChanged(const QString &key);

protected:
    [[nodiscard]] QVariant roleData(const CourseSectionContentListData &record, int role) const override;
    [[nodiscard]] QCoro::Task<RequestResult> requestFirstPage() override;
    [[nodiscard]] QCoro::Task<RequestResult> requestPage(const QString &nextPageUrl) override;

private:
    int m_courseId;
    int m_sectionId;
    WatchStore &m_watch;
};

// The lessons of one video section, 50 at a time, beside a video player for the chosen lesson,
// its title and a quality menu. Choosing a lesson, or a quality, replaces the screen by a new
// one that plays it. A subscribed student plays lessons; any other student is offered the
// course's subscription dialog.
class CourseSectionContentPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CourseSectionContentPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(QString sectionName READ sectionName CONSTANT)
    Q_PROPERTY(int lessonIndex READ lessonIndexValue CONSTANT)
    Q_PROPERTY(qiro::PagedListModel *lessons READ lessonList CONSTANT)
    Q_PROPERTY(bool videoLoading READ videoLoading NOTIFY videoChanged)
    Q_PROPERTY(bool lessonChosen READ lessonChosen NOTIFY videoChanged)
    // A chosen lesson that has something to play.
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY videoChanged)
    Q_PROPERTY(QString lessonTitle READ lessonTitle NOTIFY videoChanged)
    // [{publicName, quality, checked}], one per quality of the chosen lesson, in list order.
    Q_PROPERTY(QVariantList qualityItems READ qualityItems NOTIFY videoChanged)
    // What each entry of the quality menu reads, in qualityItems' order: the public name, and
    // the rendition's size once the service has told it ("360p · 41.2 MB").
    Q_PROPERTY(QStringList qualityLabels READ qualityLabels NOTIFY qualityLabelsChanged)
    // The index of the quality being played in qualityItems; -1: none.
    Q_PROPERTY(int chosenQuality READ chosenQuality NOTIFY videoChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(qiro::LessonPlayer *player READ player CONSTANT)
    // A position of this lesson kept from before, offered for a few seconds: the bar's clock.
    Q_PROPERTY(bool resumeOffered READ resumeOffered NOTIFY resumeChanged)
    Q_PROPERTY(QString resumeClock READ resumeClock NOTIFY resumeChanged)
    // The speeds offered in the player's controls.
    Q_PROPERTY(QVariantList speeds READ speeds CONSTANT)
    // A subscribed student may keep lessons on the disk.
    Q_PROPERTY(bool canDownload READ canDownload CONSTANT)

public:
    // How far a student got in a lesson of the list.
    enum WatchMark
    {
        Unwatched = int(LessonMark::Unwatched),
        PartWatched = int(LessonMark::PartWatched),
        Watched = int(LessonMark::Watched),
    };
    Q_ENUM(WatchMark)

    // How long the resume bar stays, unless the student is on it.
    static constexpr int kResumeOfferMs = 8'000;
    // While playing, where the student is gets written this often.
    static constexpr int kProgressSaveMs = 5'000;
    // A move of the position by more than this between two reports is a seek.
    static constexpr qint64 kSeekJumpMs = 2'000;

    // After the list is reloaded for a chosen lesson, it is scrolled to that lesson this much later.
    static constexpr int kScrollDelayMs = 2'000;
    // The height of one lesson item in the list, for that scroll.
    static constexpr qreal kLessonItemExtent = 218.0;

    CourseSectionContentPage(MyApp &app, Course course, int sectionId, QString sectionName,
                             std::optional<int> lessonIndex, QObject *parent = nullptr);
    CourseSectionContentPage(MyApp &app, QJsonValue enrolmentMethods, int courseId, QString courseName,
                             bool userSubscribed, int sectionId, QString sectionName,
                             std::optional<int> lessonIndex, QJsonValue userEnrolmentInfo = {},
                             QObject *parent = nullptr);
    ~CourseSectionContentPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }
    // The back action closes the screen only when onWillPop() allows it.
    bool onBackRequested() override;

    // The text the settings store keeps for a quality: its quality followed by its public name.
    [[nodiscard]] static QString qualityText(const VideoQualityList &entry);
    // Which quality of a lesson plays: the saved one when one of the usual public names has it,
    // else (without a saved quality) 360p, 540p, 720p in that order, else the first; -1 when
    // the lesson has none.
    [[nodiscard]] static int chooseQuality(const QList<VideoQualityList> &qualities,
                                           const std::optional<QString> &savedQuality);
    // The same with the profile's data saver: on, and without a saved quality, the lowest
    // rendition offered (by the lines of its public name) plays instead.
    [[nodiscard]] static int chooseQuality(const QList<VideoQualityList> &qualities,
                                           const std::optional<QString> &savedQuality, bool dataSaver);
    // The lines of a rendition's picture by its public name ("360p": 360); 0 when it says none.
    [[nodiscard]] static int renditionLines(const VideoQualityList &entry);
    // The quality menu: one item per quality, the saved one checked.
    [[nodiscard]] static QVariantList buildDropDownMenuItems(const QList<VideoQualityList> &qualities,
                                                             const std::optional<QString> &savedQuality);
    // Whether a window of `physical` pixels at `devicePixelRatio` counts as a large display:
    // the video is then drawn larger and with its playback controls.
    [[nodiscard]] static bool isLargeDisplay(qreal devicePixelRatio, QSize physical);
    Q_INVOKABLE [[nodiscard]] bool largeDisplay(qreal devicePixelRatio, qreal physicalWidth,
                                                qreal physicalHeight) const;

    [[nodiscard]] QString courseName() const { return m_course->name; }
    [[nodiscard]] const Course &course() const { return m_course; }
    [[nodiscard]] QString sectionName() const { return m_sectionName; }
    [[nodiscard]] std::optional<int> lessonIndex() const { return m_lessonIndex; }
    [[nodiscard]] LessonListModel *lessons() const { return m_lessons; }
    [[nodiscard]] bool videoLoading() const { return m_videoLoading; }
    [[nodiscard]] bool lessonChosen() const { return m_lessonChosen; }
    [[nodiscard]] bool hasVideo() const { return m_hasVideo; }
    [[nodiscard]] QString lessonTitle() const { return m_lessonTitle; }
    [[nodiscard]] QVariantList qualityItems() const { return m_qualityItems; }
    [[nodiscard]] int chosenQuality() const { return m_chosenQuality; }
    [[nodiscard]] QStringList qualityLabels() const { return m_qualityLabels; }
    // The size of each rendition in qualityItems' order, as far as the service has told it.
    [[nodiscard]] QList<std::optional<qint64>> qualitySizes() const { return m_qualitySizes; }
    [[nodiscard]] std::optional<QString> savedQuality() const { return m_savedQuality; }
    [[nodiscard]] bool fullScreen() const { return m_fullScreen; }
    [[nodiscard]] LessonPlayer *player() const { return m_player; }
    [[nodiscard]] bool resumeOffered() const { return m_resumeOffered; }
    [[nodiscard]] std::optional<qint64> resumePosition() const { return m_resumeAt; }
    [[nodiscard]] QString resumeClock() const;
    [[nodiscard]] QString lessonKey() const { return m_lessonKey; }
    [[nodiscard]] static QVariantList speeds();
    [[nodiscard]] bool canDownload() const { return m_course->subscribed; }
    // The file the chosen lesson plays from when its quality is kept on the disk; empty otherwise.
    [[nodiscard]] QString keptFile() const { return m_keptFile; }

    // Whether the screen may close now: not while a chosen lesson's video is loading.
    [[nodiscard]] bool onWillPop() const;

    // The view's actions.
    Q_INVOKABLE void openLesson(int index);
    Q_INVOKABLE void chooseQuality(int index);
    // The quality menu opens: the sizes not yet known are asked for, each entry filling in as
    // its answer comes. The menu does not wait for them.
    Q_INVOKABLE void measureQualitySizes();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void goBack();
    // The resume bar was pressed: the lesson goes to the kept position (once it can), and the
    // bar goes.
    Q_INVOKABLE void resume();
    // While the student is on the bar (keyboard or pointer) it stays; afterwards it stays its
    // whole time again.
    Q_INVOKABLE void holdResumeOffer(bool held);
    // Offers the lesson at `index` for download, in one of its qualities.
    Q_INVOKABLE void downloadLesson(int index);

    void setScrollDelayMs(int ms) { m_scrollDelayMs = ms; }
    void setResumeOfferMs(int ms) { m_resumeOfferMs = ms; }

Q_SIGNALS:
    void videoChanged();
    void qualityLabelsChanged();
    void fullScreenChanged();
    // The list is to bring the playing lesson into view; the view does it when the list shows.
    void scrollToLessonRequested(qreal offset);
    void resumeChanged();

private:
    void initPlayer();
    void loadVideo(const QUrl &link);
    // Reloads the first page, takes its paging data, loads further pages until the chosen lesson
    // is in the list again, and then brings it into view.
    QCoro::Task<> reloadAndScroll();
    void onClosed();
    // Keeps where the student is in the playing lesson.
    void recordProgress();
    void onPlayerState();
    void onPlayerPosition();
    void endResumeOffer();
    void seekToPendingResume();
    QCoro::Task<> measureQualitySize(int index);
    void relabelQualities();
    // A new screen of this kind for another lesson (or the same one) of this section.
    [[nodiscard]] CourseSectionContentPage *replacementFor(int lessonIndex) const;
    [[nodiscard]] int lessonIndexValue() const { return m_lessonIndex.value_or(-1); }
    [[nodiscard]] PagedListModel *lessonList() const { return m_lessons; }

    MyApp &m_app;
    Course m_course;
    int m_sectionId;
    QString m_sectionName;
    std::optional<int> m_lessonIndex;

    LessonPlayer *m_player = nullptr;
    LessonListModel *m_lessons = nullptr;
    bool m_videoLoading = true;
    bool m_lessonChosen = false;
    bool m_hasVideo = false;
    std::optional<QString> m_savedQuality;
    QString m_lessonTitle;
    QVariantList m_qualityItems;
    int m_chosenQuality = -1;
    // The video link of each quality entry, its size once known, and which are being asked for.
    QList<QUrl> m_qualityLinks;
    QList<std::optional<qint64>> m_qualitySizes;
    QList<bool> m_sizePending;
    QStringList m_qualityLabels;
    int m_sizeFlowBase = -1;
    bool m_fullScreen = false;
    int m_scrollDelayMs = kScrollDelayMs;

    WatchStore &m_watch;
    QString m_lessonKey;
    std::optional<qint64> m_resumeAt;
    bool m_resumeOffered = false;
    bool m_resumeHeld = false;
    bool m_resumePending = false;
    int m_resumeOfferMs = kResumeOfferMs;
    qint64 m_lastPosition = 0;
    QTimer m_resumeTimer;
    QTimer m_saveTimer;
    QString m_keptFile;
};

} // namespace qiro

#pragma once

#include "app/paged_list_model.h"
#include "app/routes.h"
#include "app/screen.h"
#include "model/course_section_content_list_data.h"
#include "player/lesson_player.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// The lessons of a section, as rows with the roles thumbnailImage, contentName and
// vimeoVideoDuration.
class LessonListModel final : public RecordPagedListModel<CourseSectionContentListData>
{
    Q_OBJECT

public:
    enum Role
    {
        ThumbnailImageRole = Qt::UserRole + 1,
        ContentNameRole,
        VimeoVideoDurationRole,
    };

    LessonListModel(Screen &screen, QList<CourseSectionContentListData> &records, int courseId,
                    int sectionId);

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

protected:
    [[nodiscard]] QVariant roleData(const CourseSectionContentListData &record, int role) const override;
    [[nodiscard]] QCoro::Task<RequestResult> requestFirstPage() override;
    [[nodiscard]] QCoro::Task<RequestResult> requestPage(const QString &nextPageUrl) override;

private:
    int m_courseId;
    int m_sectionId;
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
    // The index of the quality being played in qualityItems; -1: none.
    Q_PROPERTY(int chosenQuality READ chosenQuality NOTIFY videoChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(qiro::LessonPlayer *player READ player CONSTANT)
    // A subscribed student may keep lessons on the disk.
    Q_PROPERTY(bool canDownload READ canDownload CONSTANT)

public:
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
    [[nodiscard]] std::optional<QString> savedQuality() const { return m_savedQuality; }
    [[nodiscard]] bool fullScreen() const { return m_fullScreen; }
    [[nodiscard]] LessonPlayer *player() const { return m_player; }
    [[nodiscard]] bool canDownload() const { return m_course->subscribed; }
    // The file the chosen lesson plays from when its quality is kept on the disk; empty otherwise.
    [[nodiscard]] QString keptFile() const { return m_keptFile; }

    // Whether the screen may close now: not while a chosen lesson's video is loading.
    [[nodiscard]] bool onWillPop() const;

    // The view's actions.
    Q_INVOKABLE void openLesson(int index);
    Q_INVOKABLE void chooseQuality(int index);
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void goBack();
    // Offers the lesson at `index` for download, in one of its qualities.
    Q_INVOKABLE void downloadLesson(int index);

    void setScrollDelayMs(int ms) { m_scrollDelayMs = ms; }

Q_SIGNALS:
    void videoChanged();
    void fullScreenChanged();
    // The list is to bring the playing lesson into view; the view does it when the list shows.
    void scrollToLessonRequested(qreal offset);

private:
    void initPlayer();
    void loadVideo(const QUrl &link);
    // Reloads the first page, takes its paging data, loads further pages until the chosen lesson
    // is in the list again, and then brings it into view.
    QCoro::Task<> reloadAndScroll();
    void onClosed();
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
    bool m_fullScreen = false;
    int m_scrollDelayMs = kScrollDelayMs;
    QString m_keptFile;
};

} // namespace qiro

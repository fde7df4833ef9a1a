#include "screens/course_section_content_screen.h"

#include "app/my_app.h"
#include "app/url_guard.h"
#include "app/view_url.h"
#include "language/bidi_text.h"
#include "player/lesson_player.h"
#include "screens/downloads/download_offer.h"
#include "services/data_usage.h"
#include "services/downloads.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/rendition_sizes.h"
#include "services/settings_store.h"

#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace qiro {

namespace {

// The offer of a download runs beside the list's and the player's flows.
constexpr int kDownloadFlow = 7;

// The player takes web video only, the way everything else comes: over https from a named
// host. A link of any other kind (a local file, a capture device, plain http) is not played.
bool isPlayableLink(const QUrl &url)
{
    return network::isFetchableUrl(url);
}

// The equalizer every lesson plays with: preset 9, 10 dB pre-amplification, 31.25 Hz raised
// by 10 dB.
EqualizerSettings lessonEqualizer()
{
    EqualizerSettings settings;
    settings.preset = 9;
    settings.preampDb = 10.0F;
    settings.bands = {{31.25F, 10.0F}};
    return settings;
}

} // namespace

LessonListModel::LessonListModel(Screen &screen, QList<CourseSectionContentListData> &records, int courseId,
                                 int sectionId, WatchStore &watch)
    : RecordPagedListModel(screen, records, &CourseSectionContentListData::sectionContentData),
      m_courseId(courseId), m_sectionId(sectionId), m_watch(watch)
{
}

QHash<int, QByteArray> LessonListModel::roleNames() const
{
    return {{ThumbnailImageRole, "thumbnailImage"},
            {ContentNameRole, "contentName"},
            {VimeoVideoDurationRole, "vimeoVideoDuration"},
            {WatchMarkRole, "watchMark"},
            {WatchedShareRole, "watchedShare"}};
}

QString LessonListModel::keyOf(const CourseSectionContentListData &record) const
{
    return qiro::lessonKey(m_courseId, m_sectionId, record.identifier, record.contentName);
}

void LessonListModel::progressChanged(const QString &key)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (keyOf(records().at(row)) == key)
            Q_EMIT dataChanged(index(row), index(row), {WatchMarkRole, WatchedShareRole});
    }
}

QVariant LessonListModel::roleData(const CourseSectionContentListData &record, int role) const
{
    switch (role) {
    case ThumbnailImageRole:
        return record.thumbnailImage.value_or(QString());
    case ContentNameRole:
        return record.contentName.value_or(QString());
    case VimeoVideoDurationRole:
        return record.vimeoVideoDuration.value_or(QString());
    case WatchMarkRole:
        return int(m_watch.mark(keyOf(record)));
    case WatchedShareRole:
        return m_watch.watchedShare(keyOf(record));
    default:
        return {};
    }
}

QCoro::Task<RequestResult> LessonListModel::requestFirstPage()
{
    return ApiModel().getCourseSectionContents(m_courseId, m_sectionId);
}

QCoro::Task<RequestResult> LessonListModel::requestPage(const QString &nextPageUrl)
{
    return ApiModel().getCourseSectionContentsByPagination(nextPageUrl);
}

CourseSectionContentPage::CourseSectionContentPage(MyApp &app, Course course, int sectionId,
                                                   QString sectionName, std::optional<int> lessonIndex,
                                                   QObject *parent)
    : Screen(parent), m_app(app), m_course(std::move(course)), m_sectionId(sectionId),
      m_sectionName(std::move(sectionName)), m_lessonIndex(lessonIndex), m_watch(WatchStore::current())
{
    // The player is this screen's own: a replacement screen makes another, so closing this one
    // never touches what the next one plays.
    m_player = app.makeLessonPlayer(this);

    m_lessons =
        new LessonListModel(*this, app.records().sectionContentList, m_course->id, sectionId, m_watch);
    connect(this, &Screen::closed, this, &CourseSectionContentPage::onClosed);
    connect(&app, &MyApp::languageChanged, this, &CourseSectionContentPage::relabelQualities);

    // The student's speed holds for every lesson; a change in the controls is kept for the next.
    if (const std::optional<double> speed = m_watch.speed())
        m_player->setRate(*speed);
    connect(m_player, &LessonPlayer::rateChanged, this, [this] {
        if (!isClosed())
            m_watch.saveSpeed(m_player->rate());
    });
    connect(m_player, &LessonPlayer::stateChanged, this, &CourseSectionContentPage::onPlayerState);
    connect(m_player, &LessonPlayer::positionChanged, this, &CourseSectionContentPage::onPlayerPosition);
    m_saveTimer.setInterval(kProgressSaveMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &CourseSectionContentPage::recordProgress);
    m_resumeTimer.setSingleShot(true);
    connect(&m_resumeTimer, &QTimer::timeout, this, &CourseSectionContentPage::endResumeOffer);

    if (m_lessonIndex) {
        // A replacement starts with the list as the previous screen left it.
        if (m_lessons->rowCount() > 0)
            m_lessons->adoptRows();
    } else {
        m_lessons->load();
    }
    m_lessonChosen = m_lessonIndex.has_value();
    m_videoLoading = true;
    // The player's events reach the view through the player's own properties; errors are not
    // shown to the student.
    m_player->applyEqualizer(lessonEqualizer());
    // The saved quality is read and the lesson handed to the player once the screen is up.
    QTimer::singleShot(0, this, [this] { initPlayer(); });
}

CourseSectionContentPage::CourseSectionContentPage(MyApp &app, QJsonValue enrolmentMethods, int courseId,
                                                   QString courseName, bool userSubscribed, int sectionId,
                                                   QString sectionName, std::optional<int> lessonIndex,
                                                   QJsonValue userEnrolmentInfo, QObject *parent)
    : CourseSectionContentPage(app,
                               CourseContext::make(courseId, std::move(courseName), userSubscribed,
                                                   std::move(enrolmentMethods), std::move(userEnrolmentInfo)),
                               sectionId, std::move(sectionName), lessonIndex, parent)
{
}

CourseSectionContentPage::~CourseSectionContentPage()
{
    if (!isClosed()) {
        m_player->pause();
        m_player->release();
    }
}

QUrl CourseSectionContentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/CourseSectionContentPage.qml"));
}

QString CourseSectionContentPage::qualityText(const VideoQualityList &entry)
{
    return entry.quality.value_or(QString()) + entry.publicName.value_or(QString());
}

int CourseSectionContentPage::chooseQuality(const QList<VideoQualityList> &qualities,
                                            const std::optional<QString> &savedQuality, bool dataSaver)
{
    const int usual = chooseQuality(qualities, savedQuality);
    // A chosen quality always wins; so does the usual choice when nothing lower is offered.
    if (!dataSaver || savedQuality || usual < 0)
        return usual;
    int lowest = -1;
    int lowestLines = 0;
    for (int i = 0; i < qualities.size(); ++i) {
        const int lines = renditionLines(qualities.at(i));
        if (lines > 0 && (lowest < 0 || lines < lowestLines)) {
            lowest = i;
            lowestLines = lines;
        }
    }
    const int usualLines = renditionLines(qualities.at(usual));
    if (lowest < 0 || (usualLines > 0 && usualLines <= lowestLines))
        return usual;
    return lowest;
}

int CourseSectionContentPage::renditionLines(const VideoQualityList &entry)
{
    // "240p", "1080p": the lines of the picture. A name of another form tells nothing of its size.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{2,5})p\\s*$"));
    const QRegularExpressionMatch match = form.match(entry.publicName.value_or(QString()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

int CourseSectionContentPage::chooseQuality(const QList<VideoQualityList> &qualities,
                                            const std::optional<QString> &savedQuality)
{
    if (qualities.isEmpty())
        return -1;
    const auto firstNamed = [&qualities](const QString &name) -> int {
        for (int i = 0; i < qualities.size(); ++i) {
            if (qualities.at(i).publicName == name)
                return i;
        }
        return -1;
    };
    if (savedQuality) {
        static const std::array<QString, 5> names = {QStringLiteral("240p"), QStringLiteral("360p"),
                                                     QStringLiteral("540p"), QStringLiteral("720p"),
                                                     QStringLiteral("1080p")};
        for (const QString &name : names) {
            const int found = firstNamed(name);
            if (found >= 0 && qualityText(qualities.at(found)) == *savedQuality)
                return found;
        }
        return 0;
    }
    static const std::array<QString, 3> preferred = {QStringLiteral("360p"), QStringLiteral("540p"),
                                                     QStringLiteral("720p")};
    for (const QString &name : preferred) {
        const int found = firstNamed(name);
        if (found >= 0)
            return found;
    }
    return 0;
}

QVariantList CourseSectionContentPage::buildDropDownMenuItems(const QList<VideoQualityList> &qualities,
                                                              const std::optional<QString> &savedQuality)
{
    QVariantList items;
    items.reserve(qualities.size());
    for (const VideoQualityList &entry : qualities) {
        items.append(
            QVariantMap{{QStringLiteral("publicName"), entry.publicName.value_or(QString())},
                        {QStringLiteral("quality"), qualityText(entry)},
                        {QStringLiteral("checked"), savedQuality && qualityText(entry) == *savedQuality}});
    }
    return items;
}

bool CourseSectionContentPage::isLargeDisplay(qreal devicePixelRatio, QSize physical)
{
    if (devicePixelRatio < 2.0)
        return physical.width() >= 1000 || physical.height() >= 1000;
    if (qFuzzyCompare(devicePixelRatio, 2.0))
        return physical.width() >= 1920 || physical.height() >= 1920;
    return false;
}

bool CourseSectionContentPage::largeDisplay(qreal devicePixelRatio, qreal physicalWidth,
                                            qreal physicalHeight) const
{
    return isLargeDisplay(devicePixelRatio, QSize(qRound(physicalWidth), qRound(physicalHeight)));
}

void CourseSectionContentPage::initPlayer()
{
    if (!m_lessonIndex || isClosed())
        return;
    if (checkVideoQuality())
        m_savedQuality = getVideoQuality();
    const bool dataSaver = getDataSaverMode();
    m_lessonChosen = true;
    const QList<CourseSectionContentListData> &lessons = m_app.records().sectionContentList;
    const int index = *m_lessonIndex;
    const bool known = index >= 0 && index < lessons.size();
    m_lessonTitle = known ? lessons.at(index).contentName.value_or(QString()) : QString();

    QList<VideoQualityList> &qualities = m_app.records().videoQualityList;
    if (!known || !VideoQualityList::videoQualityData(
                      qualities, lessons.at(index).vimeoVideoFiles.value_or(QJsonValue())))
        qualities.clear();
    m_qualityItems = buildDropDownMenuItems(qualities, m_savedQuality);
    m_qualityLinks.clear();
    m_qualitySizes.clear();
    for (const VideoQualityList &entry : std::as_const(qualities)) {
        const QUrl entryLink(entry.videoLink.value_or(QString()), QUrl::StrictMode);
        m_qualityLinks.append(entryLink);
        const std::optional<RenditionSizes::Known> known = RenditionSizes::current().known(entryLink);
        m_qualitySizes.append(known ? known->bytes : std::nullopt);
    }
    m_sizePending = QList<bool>(qualities.size(), false);
    if (!qualities.isEmpty())
        m_sizeFlowBase = reserveFlowIds(int(qualities.size()));
    relabelQualities();
    const int chosen = chooseQuality(qualities, m_savedQuality, dataSaver);
    const QUrl link =
        chosen >= 0 ? QUrl(qualities.at(chosen).videoLink.value_or(QString()), QUrl::StrictMode) : QUrl();
    if (chosen >= 0 && isPlayableLink(link)) {
        m_chosenQuality = chosen;
        m_hasVideo = true;
        m_lessonKey = m_lessons->keyOf(lessons.at(index));
        // The lesson starts from its beginning; a position kept from before is offered.
        if (const std::optional<LessonProgress> kept = m_watch.progress(m_lessonKey);
            kept && kept->positionMs >= WatchStore::kMinResumeMs) {
            m_resumeAt = kept->positionMs;
            m_resumeOffered = true;
            m_resumeTimer.start(m_resumeOfferMs);
            Q_EMIT resumeChanged();
        }
        loadVideo(link);
        return;
    }
    // Nothing to play: the screen shows the lesson without a video and stays closable.
    m_chosenQuality = -1;
    m_hasVideo = false;
    m_videoLoading = false;
    Q_EMIT videoChanged();
    reloadAndScroll();
}

void CourseSectionContentPage::loadVideo(const QUrl &link)
{
    // A quality kept on the disk plays from its file, with no request, through the same player.
    if (const QString kept = Downloads::instance().completedFile(link); !kept.isEmpty()) {
        m_keptFile = kept;
        UrlGuard::allowLocalFile(m_keptFile);
        m_player->playSingle(QUrl::fromLocalFile(m_keptFile));
    } else {
        m_player->playSingle(link);
    }
    m_videoLoading = false;
    Q_EMIT videoChanged();
    reloadAndScroll();
}

QCoro::Task<> CourseSectionContentPage::reloadAndScroll()
{
    const Flow flow = startFlow();
    const bool current = co_await m_lessons->load();
    if (!current || !flow || !m_lessonIndex)
        co_return;
    // The reload starts from page 1, and the playing lesson may lie further on: pages follow
    // until it is in the list. A list that ends before it, or a page that fails, leaves nothing
    // to scroll to.
    const bool inList = co_await m_lessons->loadUntil(*m_lessonIndex + 1);
    if (!inList || !flow)
        co_return;
    const bool waited = co_await flow.sleep(std::chrono::milliseconds(m_scrollDelayMs));
    if (!waited)
        co_return;
    // Only a list on screen is scrolled (not in full-screen mode, not in place of an error), and
    // only while it holds the lesson (a pull meanwhile starts it from page 1 again).
    if (m_fullScreen || m_lessons->status() != LoadStatus::Loaded || *m_lessonIndex >= m_lessons->rowCount())
        co_return;
    Q_EMIT scrollToLessonRequested(*m_lessonIndex * kLessonItemExtent);
}

CourseSectionContentPage *CourseSectionContentPage::replacementFor(int lessonIndex) const
{
    // A replacement carries no user enrolment info.
    Course course =
        CourseContext::make(m_course->id, m_course->name, m_course->subscribed, m_course->enrolmentMethods);
    return new CourseSectionContentPage(m_app, std::move(course), m_sectionId, m_sectionName, lessonIndex);
}

void CourseSectionContentPage::openLesson(int index)
{
    Navigator *nav = navigator();
    if (isClosed() || !nav || index < 0 || index >= m_lessons->rowCount())
        return;
    if (!m_course->subscribed) {
        // Until this build has subscription screens, the click opens nothing.
        if (!m_app.routes().has<SubscriptionRoute>())
            return;
        if (Screen *dialog = m_app.routes().make(m_app, SubscriptionRoute{m_course}))
            nav->push(dialog, QStringLiteral("subscription"));
        return;
    }
    if (m_lessonIndex == index || nav->top() != this)
        return;
    nav->pushReplacement(replacementFor(index), {}, QStringLiteral("course-section-content"));
}

void CourseSectionContentPage::chooseQuality(int index)
{
    Navigator *nav = navigator();
    if (m_videoLoading || isClosed() || !m_lessonIndex || index < 0 || index >= m_qualityItems.size())
        return;
    m_chosenQuality = index;
    Q_EMIT videoChanged();
    (void)saveVideoQuality(m_qualityItems.at(index).toMap().value(QStringLiteral("quality")).toString());
    if (nav && nav->top() == this)
        nav->pushReplacement(replacementFor(*m_lessonIndex), {}, QStringLiteral("course-section-content"));
}

void CourseSectionContentPage::measureQualitySizes()
{
    if (isClosed())
        return;
    for (int i = 0; i < m_qualityLinks.size(); ++i) {
        if (!m_qualitySizes.at(i) && !m_sizePending.at(i) &&
            !RenditionSizes::current().known(m_qualityLinks.at(i)))
            measureQualitySize(i);
    }
}

QCoro::Task<> CourseSectionContentPage::measureQualitySize(int index)
{
    const Flow flow = startFlow(m_sizeFlowBase + index);
    m_sizePending[index] = true;
    const QUrl link = m_qualityLinks.at(index);
    // By reference: GCC 12 destroys what a temporary of an awaited expression holds twice.
    const std::optional<std::optional<qint64>> size =
        co_await flow.request([&link] { return RenditionSizes::current().sizeOf(link); });
    if (!size || !flow)
        co_return;
    m_sizePending[index] = false;
    m_qualitySizes[index] = *size;
    relabelQualities();
}

void CourseSectionContentPage::relabelQualities()
{
    QStringList labels;
    labels.reserve(m_qualityItems.size());
    const Qt::LayoutDirection direction = m_app.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    for (int i = 0; i < m_qualityItems.size(); ++i) {
        const QString name = m_qualityItems.at(i).toMap().value(QStringLiteral("publicName")).toString();
        const std::optional<qint64> size = i < m_qualitySizes.size() ? m_qualitySizes.at(i) : std::nullopt;
        labels.append(
            size ? bidi::joinIsolated({name, formatDataSize(*size)}, QStringLiteral(" \u00B7 "), direction)
                 : name);
    }
    if (labels == m_qualityLabels)
        return;
    m_qualityLabels = std::move(labels);
    Q_EMIT qualityLabelsChanged();
}

void CourseSectionContentPage::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    Q_EMIT fullScreenChanged();
}

bool CourseSectionContentPage::onWillPop() const
{
    return !(m_lessonIndex && m_videoLoading);
}

bool CourseSectionContentPage::onBackRequested()
{
    return !onWillPop();
}

void CourseSectionContentPage::goBack()
{
    if (Navigator *nav = navigator(); nav && onWillPop())
        nav->close(this);
}

QString CourseSectionContentPage::resumeClock() const
{
    return m_resumeAt ? clockText(*m_resumeAt) : QString();
}

QVariantList CourseSectionContentPage::speeds()
{
    QVariantList speeds;
    for (const double speed : WatchStore::kSpeeds)
        speeds.append(speed);
    return speeds;
}

void CourseSectionContentPage::resume()
{
    if (!m_resumeOffered || isClosed())
        return;
    m_resumePending = true;
    endResumeOffer();
    seekToPendingResume();
}

void CourseSectionContentPage::holdResumeOffer(bool held)
{
    if (held == m_resumeHeld)
        return;
    m_resumeHeld = held;
    if (!m_resumeOffered)
        return;
    if (held)
        m_resumeTimer.stop();
    else
        m_resumeTimer.start(m_resumeOfferMs);
}

void CourseSectionContentPage::endResumeOffer()
{
    m_resumeTimer.stop();
    if (!m_resumeOffered)
        return;
    m_resumeOffered = false;
    Q_EMIT resumeChanged();
}

void CourseSectionContentPage::seekToPendingResume()
{
    // A player that has only just opened its media cannot seek yet; the seek waits for it.
    if (!m_resumePending || !m_resumeAt || isClosed() || !m_player->seekable() || m_player->length() <= 0)
        return;
    m_resumePending = false;
    m_lastPosition = *m_resumeAt;
    m_player->seek(*m_resumeAt);
    recordProgress();
}

void CourseSectionContentPage::recordProgress()
{
    // While the kept position is still offered, the lesson's start does not overwrite it.
    if (m_lessonKey.isEmpty() || !m_hasVideo || m_resumeOffered || m_player->state() == LessonPlayer::Ended)
        return;
    const qint64 position = m_player->position();
    const qint64 length = m_player->length();
    if (position <= 0 || length <= 0)
        return;
    m_watch.saveProgress(m_lessonKey, position, length);
    m_lessons->progressChanged(m_lessonKey);
}

void CourseSectionContentPage::onPlayerState()
{
    if (isClosed())
        return;
    seekToPendingResume();
    switch (m_player->state()) {
    case LessonPlayer::Playing:
        if (!m_saveTimer.isActive())
            m_saveTimer.start();
        break;
    case LessonPlayer::Paused:
        m_saveTimer.stop();
        recordProgress();
        break;
    case LessonPlayer::Ended:
        m_saveTimer.stop();
        if (!m_lessonKey.isEmpty() && m_hasVideo) {
            endResumeOffer();
            m_watch.saveEnded(m_lessonKey, std::max(m_player->length(), m_lastPosition));
            m_lessons->progressChanged(m_lessonKey);
        }
        break;
    default:
        m_saveTimer.stop();
        break;
    }
}

void CourseSectionContentPage::onPlayerPosition()
{
    if (isClosed())
        return;
    seekToPendingResume();
    const qint64 position = m_player->position();
    // The first report of a media, or its reset to the start, is no seek.
    const bool seeked =
        m_lastPosition > 0 && position > 0 && std::abs(position - m_lastPosition) > kSeekJumpMs;
    m_lastPosition = position;
    if (seeked) {
        // A student who moves through the lesson has chosen where to be.
        endResumeOffer();
        recordProgress();
    }
}

void CourseSectionContentPage::onClosed()
{
    recordProgress();
    m_saveTimer.stop();
    m_resumeTimer.stop();
    // Pause, then let the decoder go: a closed screen holds no player resources.
    m_player->pause();
    m_player->release();
    if (!m_keptFile.isEmpty())
        UrlGuard::forgetLocalFile(m_keptFile);
}

void CourseSectionContentPage::downloadLesson(int index)
{
    Navigator *nav = navigator();
    const QList<CourseSectionContentListData> &lessons = m_lessons->records();
    if (isClosed() || !nav || !canDownload() || index < 0 || index >= lessons.size())
        return;
    const CourseSectionContentListData &lesson = lessons.at(index);
    QList<VideoQualityList> qualities;
    if (!VideoQualityList::videoQualityData(qualities, lesson.vimeoVideoFiles.value_or(QJsonValue())))
        return;
    // Only what the player itself would fetch is offered.
    QList<DownloadChoice> choices;
    QList<VideoQualityList> offered;
    for (const VideoQualityList &entry : std::as_const(qualities)) {
        const QUrl link(entry.videoLink.value_or(QString()), QUrl::StrictMode);
        if (!isPlayableLink(link))
            continue;
        choices.append({entry.publicName.value_or(QString()), qualityText(entry), link});
        offered.append(entry);
    }
    if (choices.isEmpty())
        return;
    const std::optional<QString> saved = checkVideoQuality() ? getVideoQuality() : std::nullopt;
    // Every argument a named value: this compiler destroys a temporary handed to a coroutine's
    // by-value parameter twice.
    Flow flow = startFlow(kDownloadFlow);
    QString title = lesson.contentName.value_or(QString());
    QString course = m_course->name;
    offerDownload(std::move(flow), *nav, Downloads::instance(), Downloads::Kind::Lesson, std::move(title),
                  std::move(course), std::move(choices), chooseQuality(offered, saved));
}

} // namespace qiro

/*
 * Offers study paths and their classes in two menus, requests the courses that match the choice
 * and closes with the answer. Loading fills the shared path list and the path menu; choosing a
 * path then fills the shared class list and the class menu. Menu positions are translated back
 * into positions in those lists, so each menu has to be rebuilt whenever its list is. The answer
 * leaves the screen as a QVariant, and the two static converters at the end define both directions
 * of that exchange.
 */
#include "screens/filters_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/all_courses_screen.h"
#include "services/qiro_restfulapi.h"

#include <QTimer>
#include <QVariantMap>

namespace qiro {

namespace {
QVariantMap allEntry()
{
    return {{QStringLiteral("text"), FiltersScreen::allEntryText()},
            {QStringLiteral("value"), QVariant()},
            {QStringLiteral("isAll"), true}};
}
} // namespace

FiltersScreen::FiltersScreen(MyApp &app, QObject *parent) : Screen(parent), m_app(app)
{
    // Deferred, so the navigator has the screen before anything is sent.
    QTimer::singleShot(0, this, [this] { load(); });
}

FiltersScreen::~FiltersScreen() = default;

QUrl FiltersScreen::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/FiltersScreen.qml"));
}

void FiltersScreen::setLoadState(LoadStatus::Value state)
{
    // Setting the same state again emits no signal.
    if (state == m_loadState)
        return;
    m_loadState = state;
    Q_EMIT loadStateChanged();
}

QCoro::Task<> FiltersScreen::load()
{
    const Flow flow = startFlow(LoadFlow);
    const std::optional<RequestResult> answer =
        co_await flow.request([] { return ApiModel().getFilterData(); });
    if (!answer)
        co_return;
    // The study paths go into the shared list; an answer that is not a list of them empties it.
    const bool read = StudyPathFilterList::studyPathFilterData(
                          m_app.records().studyPathList, answer->isJson() ? answer->json() : QJsonValue())
                          .ok();
    // A failed load returns before the menu is built, so the path entries and the index stay as
    // they were.
    if (!answer->isJson() || !read) {
        setLoadState(LoadStatus::Failed);
        co_return;
    }
    m_pathEntries = buildStudyPathDropDownMenuItems(m_app.records().studyPathList);
    // Moves the path field from empty (-1) to the "all" entry. The class menu stays empty, and
    // therefore disabled, until a path is chosen.
    m_pathIndex = 0;
    Q_EMIT pathEntriesChanged();
    Q_EMIT choiceChanged();
    setLoadState(LoadStatus::Loaded);
}

QVariantList FiltersScreen::buildStudyPathDropDownMenuItems(const QList<StudyPathFilterList> &paths)
{
    QVariantList entries{allEntry()};
    for (const StudyPathFilterList &path : paths) {
        // Entries keep the order of the list, one place further down because of the "all" entry.
        // The choice is made by position, so the value here is not what choosePath reads.
        entries.append(QVariantMap{{QStringLiteral("text"), path.pathName.value_or(QString())},
                                   {QStringLiteral("value"), path.identifier.value_or(0)},
                                   {QStringLiteral("isAll"), false}});
    }
    return entries;
}

QVariantList FiltersScreen::buildStudyClassDropDownMenuItems(const QList<StudyClassFilterList> &classes)
{
    QVariantList entries{allEntry()};
    for (const StudyClassFilterList &studyClass : classes) {
        entries.append(QVariantMap{{QStringLiteral("text"), studyClass.name.value_or(QString())},
                                   {QStringLiteral("value"), studyClass.id.value_or(0)},
                                   {QStringLiteral("isAll"), false}});
    }
    return entries;
}

void FiltersScreen::choosePath(int entry)
{
    if (entry < 0 || entry >= m_pathEntries.size())
        return;
    if (entry == 0) {
        // The class menu keeps its entries and a class chosen before stays chosen: "apply" then
        // asks for nothing and the catalogue stays as it was.
        m_chosenPath.reset();
        m_pathIndex = 0;
        Q_EMIT choiceChanged();
        return;
    }
    // Entry 0 is "all", so menu entry 3 is list index 2. This holds only while the shared list is
    // the one the menu was built from.
    const StudyPathFilterList &path = m_app.records().studyPathList.at(entry - 1);
    m_chosenPath = path.identifier;
    // The earlier class belongs to the previous path's list, so it must not be combined with the
    // new path.
    m_chosenClass.reset();
    RecordLists &records = m_app.records();
    // A path whose classes cannot be read offers only "all / الكل".
    (void)StudyClassFilterList::studyClassFilterData(records.studyClassList,
                                                     path.classes.value_or(QJsonValue(QJsonArray())));
    m_classEntries = buildStudyClassDropDownMenuItems(records.studyClassList);
    m_pathIndex = entry;
    m_classIndex = 0;
    Q_EMIT classEntriesChanged();
    Q_EMIT choiceChanged();
}

void FiltersScreen::chooseClass(int entry)
{
    if (entry < 0 || entry >= m_classEntries.size())
        return;
    // "All" clears the class but leaves the path, so apply then asks for every class of that path.
    if (entry == 0)
        m_chosenClass.reset();
    else
        m_chosenClass = m_app.records().studyClassList.at(entry - 1).id;
    m_classIndex = entry;
    Q_EMIT choiceChanged();
}

void FiltersScreen::apply()
{
    // The returned task is not awaited: a QCoro coroutine starts at once and carries on after its
    // task object is gone.
    applyFlow();
}

QCoro::Task<> FiltersScreen::applyFlow()
{
    // A second apply while a request is running would open another searching dialog and send the
    // request twice.
    if (m_applying)
        co_return;
    m_applying = true;
    const Flow flow = startFlow(ApplyFlow);
    QPointer<Screen> dialog = new SearchingDialog;
    if (Navigator *nav = navigator())
        nav->push(dialog, QStringLiteral("searching"));
    // The student may already have dismissed the dialog, so both the pointer and its navigator are
    // checked when the closing happens.
    auto closeDialog = [&dialog] {
        if (dialog && dialog->navigator())
            dialog->navigator()->close(dialog);
    };

    std::optional<RequestResult> answer;
    // A class without a path asks for nothing.
    if (m_chosenPath || !m_chosenClass) {
        // With path 3 and class 7 both are sent; with path 3 alone, only the path; with neither,
        // the whole catalogue is requested. In the remaining case, a class alone, this block is
        // skipped and the answer stays empty.
        std::optional<RequestResult> courses = co_await flow.request([this] {
            const ApiModel api;
            if (m_chosenPath && m_chosenClass)
                return api.getCourseByPathAndClass(*m_chosenPath, *m_chosenClass);
            if (m_chosenPath)
                return api.getCourseByPath(*m_chosenPath);
            return api.getAllCourse();
        });
        if (!courses) {
            // Closed meanwhile: the dialog this flow opened goes too.
            closeDialog();
            co_return;
        }
        answer = std::move(courses);
    }

    // Cleared before the failure check, so the student can apply again after a failed connection.
    m_applying = false;
    // No connection: the searching dialog stays until the student clicks outside it, and this
    // screen stays open.
    if (answer && answer->isFailure())
        co_return;
    closeDialog();
    // A status code instead of JSON still closes the screen and is handed on; an empty answer
    // closes it with an invalid variant, which responseFromResult reads as nothing.
    if (Navigator *nav = navigator())
        nav->close(this, answer ? resultFromResponse(*answer) : QVariant());
}

void FiltersScreen::closeWithNothing()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

QVariant FiltersScreen::resultFromResponse(const RequestResult &response)
{
    // JSON stays wrapped as a QJsonValue, because responseFromResult tells the two kinds of answer
    // apart by the variant's type.
    if (response.isJson())
        return QVariant::fromValue(response.json());
    if (response.isStatus())
        return response.status();
    return {};
}

std::optional<RequestResult> FiltersScreen::responseFromResult(const QVariant &result)
{
    if (result.typeId() == QMetaType::QJsonValue) {
        const QJsonValue json = result.value<QJsonValue>();
        // A JSON null carries no courses, so it counts the same as closing without an answer.
        if (json.isNull() || json.isUndefined())
            return std::nullopt;
        return RequestResult::fromJson(json);
    }
    if (result.typeId() == QMetaType::Int)
        return RequestResult::fromStatus(result.toInt());
    return std::nullopt;
}

} // namespace qiro

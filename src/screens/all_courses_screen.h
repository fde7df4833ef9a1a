#pragma once

#include "app/screen.h"
#include "screens/tab_page.h"
#include "services/networking.h"
#include "widgets/course_list_view.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// "Searching…": a small modal dialog with a spinner and no buttons. It closes when the code that
// opened it closes it, or when the student clicks outside it.
class SearchingDialog : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SearchingDialogState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    explicit SearchingDialog(QObject *parent = nullptr) : Screen(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }
};

// The course catalogue, the first tab of the main screen: the grid of courses, the search by
// name, the class chips that narrow the loaded list, the filters screen and pull to refresh.
class AllCoursePage final : public qiro::TabPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AllCoursePageState)
    QML_UNCREATABLE("made by the main screen")
    Q_PROPERTY(qiro::CourseListModel *courses READ courses CONSTANT)
    Q_PROPERTY(int courseCount READ courseCount NOTIFY courseCountChanged)
    // The class bar as it was when the page was made: [{identifier, className}], "all" first.
    Q_PROPERTY(QVariantList classChips READ classChips CONSTANT)
    Q_PROPERTY(int selectedClass READ selectedClass NOTIFY selectedClassChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The pull-to-refresh indicator shows.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The tiles' entrance has been played; it plays once per page.
    Q_PROPERTY(bool entranceStarted READ entranceStarted NOTIFY entranceStartedChanged)

public:
    // The length of the tiles' entrance animation, in milliseconds.
    static constexpr int kEntranceMs = 1500;
    // At most this many tiles take part in the staggered entrance.
    static constexpr int kEntranceStagger = 10;
    // How long the refresh indicator stays after the answer.
    static constexpr int kRefreshHoldMs = 5000;

    // A tab of `host` (the main screen), whose lifetime its flows follow.
    AllCoursePage(MyApp &app, const RequestResult &initialResponse, Screen &host);
    ~AllCoursePage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] CourseListModel *courses() { return &m_courses; }
    [[nodiscard]] int courseCount() const { return m_courses.count(); }
    [[nodiscard]] QVariantList classChips() const { return m_classChips; }
    [[nodiscard]] int selectedClass() const { return m_selectedClass; }
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] bool entranceStarted() const { return m_entranceStarted; }

    // Fills the shared course list from a course answer and shows it whole. False when the answer
    // is not a course list; the list has then lost its records and the grid shows none.
    bool getCourseData(const RequestResult &response);
    // The same for the flows: an answer of many courses is read off the user-interface thread.
    // Only the newest answer is shown; an older one still being read is dropped.
    QCoro::Task<bool> fillCourseData(RequestResult response);
    static constexpr qsizetype kOffThreadRecords = 500;
    // Decides, once, whether to show the advertisement. True when the popup was opened.
    bool popupAds();

    // The view's actions.
    Q_INVOKABLE void selectClass(int identifier);
    Q_INVOKABLE void search();
    Q_INVOKABLE void openFilters();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openCourse(int row);
    // The catalogue is on screen for the first time: the advertisement may show, right after
    // the current event.
    Q_INVOKABLE void viewShown();
    Q_INVOKABLE void markEntranceStarted();
    // Where tile `index` begins its entrance, as a share of the animation (0 to 1), for `count`
    // shown courses; -1 when the tile shows at once.
    [[nodiscard]] Q_INVOKABLE static double entranceStart(int index, int count);

    void setRefreshHoldMs(int ms) { m_refreshHoldMs = ms; }

    // The running flows, for tests: each completes when its flow is over. The refresh loads the
    // whole catalogue again and shows it. A request that fails changes nothing; one that gets an
    // HTTP error keeps the list too and tells the student.
    QCoro::Task<> searchFlow();
    QCoro::Task<> filterFlow();
    QCoro::Task<> refreshFlow();

Q_SIGNALS:
    void courseCountChanged();
    void selectedClassChanged();
    void searchTextChanged();
    void refreshingChanged();
    void entranceStartedChanged();
    // A search, filter or refresh flow ended (for tests).
    void flowFinished();

private:
    // The page's flows, run on its host's ids.
    enum Flows
    {
        SearchFlow,
        FilterFlow,
        RefreshFlow,
        FillFlow,
        AdsFlow,
        FlowCount
    };

    [[nodiscard]] Flow startFlow(Flows flow);
    void setRefreshing(bool refreshing);
    // A search, filter or refresh got an HTTP error: the list shown stays and the message bar
    // says the courses could not be loaded.
    void reportFailedLoad();

    MyApp &m_app;
    QPointer<Screen> m_host;
    int m_firstFlow;
    CourseListModel m_courses;
    QVariantList m_classChips;
    int m_selectedClass = 0;
    QString m_searchText;
    bool m_refreshing = false;
    bool m_entranceStarted = false;
    bool m_adsChecked = false;
    int m_refreshHoldMs = kRefreshHoldMs;
};

} // namespace qiro

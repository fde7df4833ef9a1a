#pragma once

#include "app/load_status.h"
#include "app/routes.h"
#include "app/screen.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// The sections of one course in two tabs: video sections and worksheet sections. It decides
// nothing about subscription; it hands what it received on to the lessons screen.
class CourseSectionPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CourseSectionPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(int firstTab READ firstTab CONSTANT)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(qiro::LoadStatus::Value videoState READ videoState NOTIFY videoChanged)
    Q_PROPERTY(qiro::LoadStatus::Value worksheetState READ worksheetState NOTIFY worksheetChanged)
    // [{identifier, sectionName, sectionContent}], in list order.
    Q_PROPERTY(QVariantList videoSections READ videoSections NOTIFY videoChanged)
    Q_PROPERTY(QVariantList worksheetSections READ worksheetSections NOTIFY worksheetChanged)
    // Placeholder cards shown while each tab loads.
    Q_PROPERTY(int videoPlaceholders READ videoPlaceholders CONSTANT)
    Q_PROPERTY(int worksheetPlaceholders READ worksheetPlaceholders CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    // The two tabs, in their order on the tab bar.
    enum Tab
    {
        VideoTab = 0,
        WorksheetTab = 1
    };
    Q_ENUM(Tab)

    // How long the refresh indicator stays after a pull, whatever the requests do.
    static constexpr int kRefreshHoldMs = 10'000;

    CourseSectionPage(MyApp &app, Course course, int sectionCount, int worksheetSectionCount, int firstTab,
                      QObject *parent = nullptr);
    CourseSectionPage(MyApp &app, int courseId, int sectionCount, int worksheetSectionCount,
                      QString courseName, bool userSubscribed, QJsonValue enrolmentMethods,
                      QJsonValue userEnrolmentInfo, int firstTab, QObject *parent = nullptr);
    ~CourseSectionPage() override;

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] int courseId() const { return m_course->id; }
    [[nodiscard]] QString courseName() const { return m_course->name; }
    [[nodiscard]] int firstTab() const { return m_firstTab; }
    [[nodiscard]] int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    [[nodiscard]] LoadStatus::Value videoState() const { return m_videoState; }
    [[nodiscard]] LoadStatus::Value worksheetState() const { return m_worksheetState; }
    [[nodiscard]] QVariantList videoSections() const { return m_videoSections; }
    [[nodiscard]] QVariantList worksheetSections() const { return m_worksheetSections; }
    [[nodiscard]] int videoPlaceholders() const { return m_sectionCount; }
    [[nodiscard]] int worksheetPlaceholders() const { return m_worksheetSectionCount; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }

    // The view's actions.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openVideoSection(int index);
    Q_INVOKABLE void openWorksheetSection(int index);
    Q_INVOKABLE void goBack();

    void setRefreshHoldMs(int ms) { m_refreshHoldMs = ms; }

Q_SIGNALS:
    void currentTabChanged();
    void videoChanged();
    void worksheetChanged();
    void refreshingChanged();

private:
    // The screen is drawn as a whole: both lists are requested anew.
    void redraw();
    QCoro::Task<> loadVideoSections();
    QCoro::Task<> loadWorksheetSections();
    void setRefreshing(bool refreshing);

    enum Flows
    {
        VideoFlow,
        WorksheetFlow,
    };

    MyApp &m_app;
    Course m_course;
    int m_sectionCount;
    int m_worksheetSectionCount;
    int m_firstTab;
    int m_currentTab;
    LoadStatus::Value m_videoState = LoadStatus::Waiting;
    LoadStatus::Value m_worksheetState = LoadStatus::Waiting;
    QVariantList m_videoSections;
    QVariantList m_worksheetSections;
    bool m_refreshing = false;
    int m_refreshHoldMs = kRefreshHoldMs;
};

} // namespace qiro

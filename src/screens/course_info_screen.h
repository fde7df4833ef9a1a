#pragma once

#include "app/load_status.h"
#include "app/routes.h"
#include "app/screen.h"
#include "screens/catalogue_answers.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// One course's details: path, class, name, description, teacher, how many lessons and worksheets
// it has, and the way into its sections. It decides nothing about sign-in or subscription; it
// hands the subscription members on, unread, to the sections screen.
class CourseInfoPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CourseInfoPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::LoadStatus::Value viewState READ viewState NOTIFY viewStateChanged)
    Q_PROPERTY(int courseId READ courseId CONSTANT)
    Q_PROPERTY(QString courseImage READ courseImage NOTIFY detailsChanged)
    Q_PROPERTY(QString courseName READ courseName NOTIFY detailsChanged)
    Q_PROPERTY(QString className READ className NOTIFY detailsChanged)
    Q_PROPERTY(QString pathName READ pathName NOTIFY detailsChanged)
    Q_PROPERTY(QString details READ details NOTIFY detailsChanged)
    // The description cut into paragraphs, so that each is laid out in its own direction.
    Q_PROPERTY(QStringList detailParagraphs READ detailParagraphs NOTIFY detailsChanged)
    // Lines joined from texts of either script, which read in the language's direction while each
    // text keeps its own: path, class and course name; the "teacher" label and the teacher's name.
    Q_PROPERTY(QString breadcrumb READ breadcrumb NOTIFY joinedTextsChanged)
    Q_PROPERTY(QString teacherLine READ teacherLine NOTIFY joinedTextsChanged)
    Q_PROPERTY(QString teacherName READ teacherName NOTIFY detailsChanged)
    Q_PROPERTY(QString teacherImage READ teacherImage NOTIFY detailsChanged)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY detailsChanged)
    Q_PROPERTY(int sectionContentCount READ sectionContentCount NOTIFY detailsChanged)
    Q_PROPERTY(int worksheetSectionCount READ worksheetSectionCount NOTIFY detailsChanged)
    Q_PROPERTY(int worksheetContentCount READ worksheetContentCount NOTIFY detailsChanged)
    Q_PROPERTY(bool userSubscribed READ userSubscribed NOTIFY detailsChanged)
    // Idle: the retry button shows "try_again"; Busy: it shows a spinner.
    Q_PROPERTY(qiro::RetryState::Value retryState READ retryState NOTIFY retryStateChanged)

public:
    // The retry button's hold, after which the details are requested once more.
    static constexpr int kRetryHoldMs = 30'000;

    // `courseImage` is absent when the course is opened from a payment screen.
    CourseInfoPage(MyApp &app, int courseId, std::optional<QString> courseImage, QObject *parent = nullptr);
    ~CourseInfoPage() override;

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] LoadStatus::Value viewState() const { return m_viewState; }
    [[nodiscard]] int courseId() const { return m_courseId; }
    [[nodiscard]] QString courseImage() const { return m_courseImage.value_or(QString()); }
    [[nodiscard]] QString courseName() const { return m_courseName; }
    [[nodiscard]] QString className() const { return m_className; }
    [[nodiscard]] QString pathName() const { return m_pathName; }
    [[nodiscard]] QString details() const { return m_details; }
    [[nodiscard]] QStringList detailParagraphs() const;
    [[nodiscard]] QString breadcrumb() const;
    [[nodiscard]] QString teacherLine() const;
    [[nodiscard]] QString teacherName() const { return m_teacherName; }
    [[nodiscard]] QString teacherImage() const { return m_teacherImage; }
    [[nodiscard]] int sectionCount() const { return m_sectionCount; }
    [[nodiscard]] int sectionContentCount() const { return m_sectionContentCount; }
    [[nodiscard]] int worksheetSectionCount() const { return m_worksheetSectionCount; }
    [[nodiscard]] int worksheetContentCount() const { return m_worksheetContentCount; }
    [[nodiscard]] bool userSubscribed() const { return m_course && m_course->subscribed; }
    // The course as its sections screens share it; null until the details are here.
    [[nodiscard]] const Course &course() const { return m_course; }
    [[nodiscard]] RetryState::Value retryState() const { return m_retryState; }

    // The retry button: spinner, a new request now, and when its own timer ends the label again
    // and one more request. A screen closed before then is left alone.
    Q_INVOKABLE void animateButton();
    // Opens the sections on a tab (CourseSectionPage::Tab); only once the details are here.
    Q_INVOKABLE void openSections(int tab);
    // The back button.
    Q_INVOKABLE void goBack();

    void setRetryHoldMs(int ms) { m_retryHoldMs = ms; }

Q_SIGNALS:
    void viewStateChanged();
    void detailsChanged();
    void joinedTextsChanged();
    void retryStateChanged();
    // A details request was answered (or failed), for tests.
    void courseInfoAnswered();

private:
    // The content is built anew: request the details; the view follows the newest outcome.
    void redraw();
    QCoro::Task<> requestDetails();
    void takeDetails(const CourseDetails &details);
    void setViewState(LoadStatus::Value state);
    void setRetryState(RetryState::Value state);

    MyApp &m_app;
    int m_courseId;
    std::optional<QString> m_courseImage;
    QString m_courseName;
    QString m_className;
    QString m_pathName;
    QString m_details;
    QString m_teacherName;
    QString m_teacherImage;
    int m_sectionCount = 0;
    int m_sectionContentCount = 0;
    int m_worksheetSectionCount = 0;
    int m_worksheetContentCount = 0;
    Course m_course;
    LoadStatus::Value m_viewState = LoadStatus::Waiting;
    RetryState::Value m_retryState = RetryState::Idle;
    int m_retryHoldMs = kRetryHoldMs;
};

} // namespace qiro

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qiro::devserver {

// Names are kept in both languages; the service shows them as "Arabic (English)".
struct Bilingual
{
    QString ar;
    QString en;

    [[nodiscard]] QString shown() const { return en.isEmpty() ? ar : ar + QStringLiteral(" (") + en + u')'; }
    [[nodiscard]] bool contains(const QString &needle) const;
};

struct Subject
{
    QString key; // "math", "physics", …
    Bilingual name;
    QList<Bilingual> topics;
};

struct StudyPath
{
    int id = 0;
    Bilingual name;
    QList<int> classIds;
};

struct StudyClass
{
    int id = 0;
    int pathId = 0;
    Bilingual name;
};

struct Teacher
{
    int id = 0;
    Bilingual name;
    QString subjectKey;
    Bilingual description;
};

struct EnrolmentMethod
{
    int id = 0;
    int courseId = 0;
    QString enrolType; // "free", "spay", "zain", "mtn" or "mbok"
    int duration = 0;  // days
    int cost = 0;      // SDG
    int status = 1;    // 1 offered, 0 withdrawn
    bool autoRenewal = false;
};

struct Lesson
{
    int id = 0;
    int courseId = 0;
    int sectionId = 0;
    int number = 0;
    Bilingual name;
    Bilingual details;
    int durationSeconds = 0;
    QStringList qualities; // public names of the renditions offered, e.g. "240p"; may be empty
};

struct Section
{
    int id = 0;
    int courseId = 0;
    Bilingual name;
    QList<Lesson> lessons;
};

struct Worksheet
{
    int id = 0;
    int courseId = 0;
    int sectionId = 0;
    int number = 0;
    Bilingual title;
    Bilingual details;
    bool isFree = true;
};

struct WorksheetSection
{
    int id = 0;
    int courseId = 0;
    Bilingual name;
    QList<Worksheet> worksheets;
};

struct Course
{
    int id = 0;
    int classId = 0;
    int pathId = 0;
    int subjectIndex = 0;
    int teacherId = 0;
    Bilingual details;
    QList<Section> sections;
    QList<WorksheetSection> worksheetSections;
    QList<EnrolmentMethod> methods;

    [[nodiscard]] int lessonCount() const;
    [[nodiscard]] int worksheetCount() const;
};

struct Ad
{
    int id = 0;
    QString type; // "1" is the start-up popup
    Bilingual text1;
    Bilingual text2;
    Bilingual text3;
    bool visible = true;
};

// The sample data set: study paths, classes, teachers, courses with their sections, lessons,
// worksheets and enrolment methods, and the advertisements. Built the same way on every run.
class Catalogue
{
public:
    // The standard set has this many courses.
    static constexpr int kStandardCourseCount = 57;
    // The largest catalogue the identifiers can encode (lesson ids stay within an int).
    static constexpr int kMaximumCourseCount = 20000;

    // courseCount 0 builds the standard set; another count builds that many courses: fewer are the
    // first of the standard set, more repeat its classes and subjects with new ids from 158 on.
    explicit Catalogue(int courseCount = 0);

    [[nodiscard]] const QList<Subject> &subjects() const { return m_subjects; }
    [[nodiscard]] const QList<StudyPath> &paths() const { return m_paths; }
    [[nodiscard]] const QList<StudyClass> &classes() const { return m_classes; }
    [[nodiscard]] const QList<Teacher> &teachers() const { return m_teachers; }
    [[nodiscard]] const QList<Course> &courses() const { return m_courses; }
    [[nodiscard]] const QList<Ad> &ads() const { return m_ads; }

    [[nodiscard]] const Course *course(int id) const;
    [[nodiscard]] const StudyPath *path(int id) const;
    [[nodiscard]] const StudyClass *studyClass(int id) const;
    [[nodiscard]] const Teacher *teacher(int id) const;
    [[nodiscard]] const Subject &subject(const Course &course) const
    {
        return m_subjects.at(course.subjectIndex);
    }
    [[nodiscard]] const Section *section(int courseId, int sectionId) const;
    [[nodiscard]] const WorksheetSection *worksheetSection(int courseId, int sectionId) const;
    [[nodiscard]] const Lesson *lesson(int lessonId) const;
    [[nodiscard]] const Worksheet *worksheet(int worksheetId) const;
    [[nodiscard]] const EnrolmentMethod *method(int courseId, int methodId) const;
    [[nodiscard]] const Ad *ad(int id) const;

    [[nodiscard]] QString courseName(const Course &course) const { return subject(course).name.shown(); }

    // The courses that match every given criterion, in catalogue order. The name matches as a
    // case-insensitive part of the Arabic or the English name.
    [[nodiscard]] QList<const Course *> filter(const std::optional<QString> &name, std::optional<int> pathId,
                                               std::optional<int> classId) const;

private:
    void build();

    QList<Subject> m_subjects;
    QList<StudyPath> m_paths;
    QList<StudyClass> m_classes;
    QList<Teacher> m_teachers;
    QList<Course> m_courses;
    QList<Ad> m_ads;
    QHash<int, qsizetype> m_courseIndex;
    int m_requestedCourses = 0;
};

} // namespace qiro::devserver

/*
 * Builds a bilingual school catalogue in memory and answers lookups on it. Construction runs the
 * whole build: fixed tables of subjects, paths, classes and teachers come first, then courses
 * generated from a timetable, with their sections, lessons, worksheets and enrolment methods. A
 * generator with a fixed seed supplies the varying numbers, so the order of draws is part of the
 * data. Ids are composed from the ids of their owners, and the lesson and worksheet lookups take
 * them apart again. Lookups return pointers into the catalogue's own lists, or null when nothing
 * matches.
 */
#include "catalogue.h"

#include <QRandomGenerator>

namespace qiro::devserver {
namespace {

// Every run builds the same data set from this seed.
constexpr quint32 kSeed = 20240601;

// Both literals go through fromUtf8 because the Arabic text is multi-byte; a Latin-1 conversion
// would turn each byte into a separate character.
Bilingual bi(const char *ar, const char *en)
{
    return {QString::fromUtf8(ar), QString::fromUtf8(en)};
}

// Courses refer to a subject by its position in this list, while teachers and the timetable use
// its key. Each subject has eight topics; the lists may differ in length but must not be empty,
// because lesson and worksheet numbers are reduced modulo their size.
QList<Subject> makeSubjects()
{
    return {
        {QStringLiteral("math"),
         bi("الرياضيات", "Mathematics"),
         {bi("الأعداد الحقيقية", "Real numbers"), bi("المعادلات الخطية", "Linear equations"),
          bi("الدوال", "Functions"), bi("الهندسة المستوية", "Plane geometry"),
          bi("حساب المثلثات", "Trigonometry"), bi("الإحصاء", "Statistics"), bi("الاحتمالات", "Probability"),
          bi("المتتاليات", "Sequences")}},
        {QStringLiteral("physics"),
         bi("الفيزياء", "Physics"),
         {bi("الحركة في خط مستقيم", "Motion in a straight line"), bi("قوانين نيوتن", "Newton's laws"),
          bi("الشغل والطاقة", "Work and energy"), bi("كمية الحركة", "Momentum"),
          bi("الكهرباء الساكنة", "Electrostatics"), bi("التيار الكهربائي", "Electric current"),
          bi("الموجات والصوت", "Waves and sound"), bi("الضوء", "Light")}},
        {QStringLiteral("chemistry"),
         bi("الكيمياء", "Chemistry"),
         {bi("تركيب الذرة", "Atomic structure"), bi("الجدول الدوري", "The periodic table"),
          bi("الروابط الكيميائية", "Chemical bonds"), bi("المول والحسابات الكيميائية", "The mole"),
          bi("الأحماض والقواعد", "Acids and bases"), bi("الأكسدة والاختزال", "Oxidation and reduction"),
          bi("الكيمياء العضوية", "Organic chemistry"), bi("سرعة التفاعل", "Reaction rates")}},
        {QStringLiteral("biology"),
         bi("الأحياء", "Biology"),
         {bi("الخلية", "The cell"), bi("الانقسام الخلوي", "Cell division"), bi("الوراثة", "Genetics"),
          bi("التنفس الخلوي", "Cellular respiration"), bi("البناء الضوئي", "Photosynthesis"),
          bi("الجهاز الهضمي", "The digestive system"), bi("الجهاز العصبي", "The nervous system"),
          bi("البيئة", "Ecology")}},
        {QStringLiteral("arabic"),
         bi("اللغة العربية", "Arabic Language"),
         {bi("النحو: الجملة الاسمية", "Grammar: the nominal sentence"),
          bi("النحو: الجملة الفعلية", "Grammar: the verbal sentence"), bi("الإعراب", "Parsing"),
          bi("البلاغة", "Rhetoric"), bi("الأدب: الشعر الجاهلي", "Literature: pre-Islamic poetry"),
          bi("القراءة والنصوص", "Reading and texts"), bi("التعبير", "Composition"),
          bi("الإملاء", "Spelling")}},
        {QStringLiteral("english"),
         bi("اللغة الإنجليزية", "English Language"),
         {bi("الأزمنة", "Tenses"), bi("المبني للمجهول", "The passive voice"),
          bi("الكلام المنقول", "Reported speech"), bi("الجمل الشرطية", "Conditionals"),
          bi("الفهم القرائي", "Reading comprehension"), bi("كتابة الفقرة", "Paragraph writing"),
          bi("المفردات", "Vocabulary"), bi("الرواية المقررة", "The set novel")}},
        {QStringLiteral("islamic"),
         bi("التربية الإسلامية", "Islamic Studies"),
         {bi("التلاوة والتجويد", "Recitation and tajweed"), bi("التفسير", "Tafsir"),
          bi("الحديث الشريف", "Hadith"), bi("الفقه: الطهارة", "Fiqh: purification"),
          bi("الفقه: الصلاة", "Fiqh: prayer"), bi("السيرة النبوية", "The Prophet's biography"),
          bi("العقيدة", "Creed"), bi("الأخلاق", "Ethics")}},
        {QStringLiteral("geography"),
         bi("الجغرافيا", "Geography"),
         {bi("الخرائط", "Maps"), bi("المناخ", "Climate"), bi("نهر النيل", "The River Nile"),
          bi("جغرافية السودان", "The geography of Sudan"), bi("السكان", "Population"),
          bi("الزراعة", "Agriculture"), bi("الموارد المعدنية", "Mineral resources"),
          bi("النقل والتجارة", "Transport and trade")}},
        {QStringLiteral("history"),
         bi("التاريخ", "History"),
         {bi("الممالك النوبية", "The Nubian kingdoms"), bi("مملكة سنار", "The Sennar sultanate"),
          bi("الحكم التركي المصري", "The Turco-Egyptian period"), bi("الثورة المهدية", "The Mahdist state"),
          bi("الحكم الثنائي", "The Condominium"), bi("الاستقلال", "Independence"),
          bi("الحرب العالمية الأولى", "The First World War"),
          bi("الحرب العالمية الثانية", "The Second World War")}},
        {QStringLiteral("computer"),
         bi("علوم الحاسوب", "Computer Science"),
         {bi("مكونات الحاسوب", "Computer hardware"), bi("أنظمة التشغيل", "Operating systems"),
          bi("الخوارزميات", "Algorithms"), bi("البرمجة بلغة بايثون", "Programming in Python"),
          bi("قواعد البيانات", "Databases"), bi("الشبكات", "Networks"),
          bi("أمن المعلومات", "Information security"), bi("تصميم صفحات الويب", "Web pages")}},
        {QStringLiteral("science"),
         bi("العلوم", "Science"),
         {bi("المادة وخواصها", "Matter and its properties"), bi("النبات", "Plants"), bi("الحيوان", "Animals"),
          bi("جسم الإنسان", "The human body"), bi("الطاقة", "Energy"), bi("الماء والهواء", "Water and air"),
          bi("المغناطيس", "Magnets"), bi("الأرض والفضاء", "Earth and space")}},
    };
}

// Linear search from key to list position. The key must exist: callers pass keys from the teacher
// table and the timetable, so a key added there needs a subject in makeSubjects() first.
int subjectIndex(const QList<Subject> &subjects, const QString &key)
{
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        if (subjects.at(i).key == key)
            return static_cast<int>(i);
    }
    // Tells the compiler that the loop always finds a match. Reaching this point is undefined
    // behaviour, not a checked error, so the return below is no fallback for an unknown key.
    Q_UNREACHABLE();
    return 0;
}

// Part 1 gets no suffix, so a topic's first lesson carries the plain topic name and only repeats
// are marked, from part 2 on.
QString partSuffixAr(int part)
{
    return part > 1 ? QStringLiteral(" - الجزء %1").arg(part) : QString();
}

QString partSuffixEn(int part)
{
    return part > 1 ? QStringLiteral(", part %1").arg(part) : QString();
}

} // namespace

// Matches a substring in either language, ignoring case, so "MATH" finds "Mathematics". An empty
// needle matches everything; filter() tests for that before it calls this.
bool Bilingual::contains(const QString &needle) const
{
    return ar.contains(needle, Qt::CaseInsensitive) || en.contains(needle, Qt::CaseInsensitive);
}

// Adds up all video sections, including revision lessons that have no renditions yet. Course 101
// gives 120 + 9 + 4 = 133; a course without video sections gives 0.
int Course::lessonCount() const
{
    int count = 0;
    for (const Section &section : sections)
        count += static_cast<int>(section.lessons.size());
    return count;
}

// Empty sections add nothing, so course 101 gives 120 + 6 + 0 = 126.
int Course::worksheetCount() const
{
    int count = 0;
    for (const WorksheetSection &section : worksheetSections)
        count += static_cast<int>(section.worksheets.size());
    return count;
}

// The requested count must be stored before build() runs, since build() reads it to size the
// course list. Zero or a negative count selects the standard set.
Catalogue::Catalogue(int courseCount) : m_requestedCourses(courseCount)
{
    build();
}

// Meant to run once, from the constructor: courses are appended without clearing the list first.
// Subjects must be filled before teachers, and teachers before courses, because each step looks
// things up in the one before.
void Catalogue::build()
{
    // Every value drawn shifts all later ones. A new draw, a removed draw or a changed loop count
    // therefore alters the data of everything generated after it, even when that code is
    // untouched.
    QRandomGenerator rng(kSeed);
    m_subjects = makeSubjects();

    // The last member lists the ids of the classes in the path. It repeats the path id held by
    // each entry of m_classes, so a class that moves to another path must be changed in both
    // tables.
    m_paths = {
        {1, bi("المرحلة الابتدائية", "Primary"), {1, 2}},
        {2, bi("المرحلة المتوسطة", "Intermediate"), {3, 4, 5}},
        {3, bi("المرحلة الثانوية - المساق العلمي", "Secondary, scientific track"), {6, 7, 8}},
        {4, bi("المرحلة الثانوية - المساق الأدبي", "Secondary, literary track"), {9, 10}},
    };
    // Ids must run from 1 without gaps and in list order, because the course loop fetches a class
    // with at(classId - 1).
    m_classes = {
        {1, 1, bi("الصف الخامس", "Grade 5")},
        {2, 1, bi("الصف السادس", "Grade 6")},
        {3, 2, bi("الصف الأول المتوسط", "Intermediate 1")},
        {4, 2, bi("الصف الثاني المتوسط", "Intermediate 2")},
        {5, 2, bi("الصف الثالث المتوسط", "Intermediate 3")},
        {6, 3, bi("الصف الأول الثانوي", "Secondary 1")},
        {7, 3, bi("الصف الثاني الثانوي - علمي", "Secondary 2, scientific")},
        {8, 3, bi("الصف الثالث الثانوي - علمي", "Secondary 3, scientific")},
        {9, 4, bi("الصف الثاني الثانوي - أدبي", "Secondary 2, literary")},
        {10, 4, bi("الصف الثالث الثانوي - أدبي", "Secondary 3, literary")},
    };
    // Each subject in the timetable needs at least one teacher here, as courses pick from the
    // teachers with a matching key. Descriptions start empty and are filled in by the loop below.
    m_teachers = {
        {1, bi("أ. عثمان محمد الحسن", "Osman Mohamed Alhassan"), QStringLiteral("math"), {}},
        {2, bi("أ. فاطمة عبد الرحمن", "Fatima Abdelrahman"), QStringLiteral("math"), {}},
        {3, bi("د. ياسر الطيب", "Dr Yasir Altayeb"), QStringLiteral("physics"), {}},
        {4, bi("أ. هبة صلاح الدين", "Hiba Salaheldin"), QStringLiteral("chemistry"), {}},
        {5, bi("أ. محمد الأمين إبراهيم", "Mohamed Alamin Ibrahim"), QStringLiteral("biology"), {}},
        {6, bi("أ. آمال عوض", "Amal Awad"), QStringLiteral("arabic"), {}},
        {7, bi("أ. الطيب عبد الله", "Altayeb Abdalla"), QStringLiteral("arabic"), {}},
        {8, bi("أ. صموئيل دينق", "Samuel Deng"), QStringLiteral("english"), {}},
        {9, bi("أ. رحاب محجوب", "Rehab Mahjoub"), QStringLiteral("english"), {}},
        {10, bi("الشيخ عبد الرحيم أحمد", "Sheikh Abdelrahim Ahmed"), QStringLiteral("islamic"), {}},
        {11, bi("أ. منى كمال", "Mona Kamal"), QStringLiteral("geography"), {}},
        {12, bi("أ. حسن الفاتح", "Hassan Alfatih"), QStringLiteral("history"), {}},
        {13, bi("م. أحمد بابكر", "Eng. Ahmed Babiker"), QStringLiteral("computer"), {}},
        {14, bi("أ. سلمى يوسف", "Salma Yousif"), QStringLiteral("science"), {}},
    };
    for (Teacher &teacher : m_teachers) {
        const Subject &subject = m_subjects.at(subjectIndex(m_subjects, teacher.subjectKey));
        // bounded(20) yields 0 to 19, so the range is 5 to 24 years. These draws come before any
        // course is generated, so adding a teacher changes the generated numbers of the courses
        // too.
        const int years = 5 + static_cast<int>(rng.bounded(20));
        teacher.description = {
            QStringLiteral("معلم %1 في المنهج السوداني. سنوات الخبرة: %2.").arg(subject.name.ar).arg(years),
            QStringLiteral("%1 teacher with %2 years of teaching the Sudanese curriculum.")
                .arg(subject.name.en)
                .arg(years)};
    }

    // Which subjects each class studies.
    const QList<std::pair<int, QStringList>> timetable{
        {1, {"math", "arabic", "english", "islamic", "science"}},
        {2, {"math", "arabic", "english", "islamic", "science"}},
        {3, {"math", "arabic", "english", "science", "islamic"}},
        {4, {"math", "arabic", "english", "science", "islamic"}},
        {5, {"math", "arabic", "english", "science", "islamic", "computer"}},
        {6, {"math", "physics", "chemistry", "biology", "arabic", "english", "computer"}},
        {7, {"math", "physics", "chemistry", "biology", "computer", "arabic", "english"}},
        {8, {"math", "physics", "chemistry", "biology", "computer", "arabic", "english"}},
        {9, {"arabic", "english", "geography", "history", "islamic"}},
        {10, {"arabic", "english", "geography", "history", "islamic"}},
    };

    // The standard set is one course per subject of each class. A larger catalogue (for measuring
    // the client at scale) goes round the timetable again with new ids; the standard courses stay
    // exactly as they are, because the extra ones draw from the generator after them.
    QList<std::pair<int, QString>> places;
    // Flattens the timetable to one (class, subject) pair per course. The ten classes give 57
    // pairs, and their order fixes the course ids.
    for (const auto &[classId, subjectKeys] : timetable) {
        for (const QString &key : subjectKeys)
            places.append({classId, key});
    }
    // A positive request may also be smaller than the standard set, which then yields just its
    // first courses. With 60 requested, index 57 wraps to pair 0 and becomes course 158, a second
    // mathematics course for class 1.
    const int courseCount = m_requestedCourses > 0 ? m_requestedCourses : static_cast<int>(places.size());
    for (int index = 0; index < courseCount; ++index) {
        const int classId = places.at(index % places.size()).first;
        const QString &key = places.at(index % places.size()).second;
        {
            const StudyClass &studyClass = m_classes.at(classId - 1);
            const int level = studyClass.pathId; // prices grow with the stage
            Course course;
            // Lesson and worksheet ids multiply this by 100000, so with a 32-bit int course ids
            // can go up to 21474.
            course.id = 101 + index;
            course.classId = classId;
            course.pathId = studyClass.pathId;
            course.subjectIndex = subjectIndex(m_subjects, key);
            const Subject &subject = m_subjects.at(course.subjectIndex);
            QList<int> candidates;
            for (const Teacher &teacher : m_teachers) {
                if (teacher.subjectKey == key)
                    candidates.append(teacher.id);
            }
            // Spreads courses over the subject's teachers by id, without using the generator.
            // Mathematics has teachers 1 and 2, so course 101 takes position 101 % 2 = 1, which is
            // teacher 2. An empty candidate list would mean a modulo by zero.
            course.teacherId = candidates.at(course.id % candidates.size());
            course.details = {
                QStringLiteral("شرح كامل لمنهج %1 - %2 وفق المنهج السوداني، مع أمثلة محلولة وأوراق عمل "
                               "ونماذج امتحانات.")
                    .arg(subject.name.ar, studyClass.name.ar),
                QStringLiteral("The complete %1 course for %2 on the Sudanese curriculum, with worked "
                               "examples, worksheets and past exam papers.")
                    .arg(subject.name.en, studyClass.name.en)};

            // The first course has fixed counts of 120 lessons and 120 worksheets and draws
            // neither from the generator. Its lesson durations are still drawn.
            const bool first = course.id == 101;
            // This pair is the last in the timetable, course 157 in the standard set, and it
            // recurs in each further round. Such a course gets no video sections at all, but still
            // has worksheets and enrolment methods.
            const bool comingSoon = classId == 10 && key == QLatin1String("islamic");

            // Video sections: the full course, a revision and the past exam solutions.
            if (!comingSoon) {
                // The upper bound is exclusive, so this gives 30 to 140 lessons. Counts must stay
                // below 1000, because a lesson number has three digits in the lesson id.
                const int mainCount = first ? 120 : static_cast<int>(rng.bounded(30, 141));
                const QList<std::pair<Bilingual, int>> plan{
                    {bi("الشرح الكامل", "Full course"), mainCount},
                    {bi("المراجعة النهائية", "Final revision"), 9},
                    {bi("حل امتحانات الشهادة", "Past exam solutions"), 4},
                };
                // The position s decides both the section id and the naming branch below, so
                // reordering the plan changes ids and puts the wrong kind of title on the lessons.
                for (qsizetype s = 0; s < plan.size(); ++s) {
                    Section section;
                    // Course 101 gets sections 10101, 10102 and 10103, and its first lesson is
                    // 10101001. lesson() relies on exactly this layout.
                    section.id = course.id * 100 + static_cast<int>(s) + 1;
                    section.courseId = course.id;
                    section.name = plan.at(s).first;
                    const int count = plan.at(s).second;
                    for (int n = 1; n <= count; ++n) {
                        Lesson lesson;
                        lesson.id = section.id * 1000 + n;
                        lesson.courseId = course.id;
                        lesson.sectionId = section.id;
                        lesson.number = n;
                        // Topics repeat in order when lessons outnumber them. With eight topics,
                        // lesson 8 is topic 8, part 1; lesson 9 has index 8 % 8 = 0 and part 8 / 8
                        // + 1 = 2, so it returns to the first topic as part 2.
                        const Bilingual &topic = subject.topics.at((n - 1) % subject.topics.size());
                        const int part = (n - 1) / static_cast<int>(subject.topics.size()) + 1;
                        if (s == 0) {
                            // The number fills %1 first; the two-string arg() then fills %2 and %3
                            // in a single pass, so the topic text is not itself scanned for place
                            // markers.
                            lesson.name = {
                                QStringLiteral("الدرس %1: %2%3").arg(n).arg(topic.ar, partSuffixAr(part)),
                                QStringLiteral("Lesson %1: %2%3").arg(n).arg(topic.en, partSuffixEn(part))};
                        } else if (s == 1) {
                            lesson.name = {QStringLiteral("مراجعة %1: %2").arg(n).arg(topic.ar),
                                           QStringLiteral("Revision %1: %2").arg(n).arg(topic.en)};
                        } else {
                            lesson.name = {QStringLiteral("حل امتحان الشهادة %1").arg(2019 + n),
                                           QStringLiteral("Certificate exam %1, solved").arg(2019 + n)};
                        }
                        lesson.details = {QStringLiteral("شرح %1 مع أمثلة محلولة.").arg(topic.ar),
                                          QStringLiteral("%1 explained with worked examples.").arg(topic.en)};
                        // Gives 240 to 1559 seconds. The draw happens for each lesson, before the
                        // renditions are chosen, so changing the rendition rules leaves the
                        // durations as they were.
                        lesson.durationSeconds = static_cast<int>(rng.bounded(4 * 60, 26 * 60));
                        // Most lessons come in all five renditions; some lack 360p, a few have only
                        // the smallest and the largest, and the last revision lesson has none yet.
                        if (s == 1 && n == count) {
                            // Replaces the revision title set above and leaves the list of
                            // renditions empty. The lesson keeps its id, number and duration, so
                            // it still counts in lessonCount() and lesson() still finds it.
                            lesson.name = {QStringLiteral("تسجيل الحصة المباشرة (قريباً)"),
                                           QStringLiteral("Live class recording (coming soon)")};
                        } else if (n % 15 == 4) {
                            // Hits lessons 4, 19, 34 and so on, while the next branch takes 7, 17,
                            // 27. The two never overlap: the first leaves remainder 4 when divided
                            // by 5, the second remainder 2.
                            lesson.qualities = {QStringLiteral("240p"), QStringLiteral("1080p")};
                        } else if (n % 10 == 7) {
                            lesson.qualities = {QStringLiteral("240p"), QStringLiteral("540p"),
                                                QStringLiteral("720p"), QStringLiteral("1080p")};
                        } else {
                            lesson.qualities = {QStringLiteral("240p"), QStringLiteral("360p"),
                                                QStringLiteral("540p"), QStringLiteral("720p"),
                                                QStringLiteral("1080p")};
                        }
                        section.lessons.append(lesson);
                    }
                    course.sections.append(section);
                }
            }

            // Worksheet sections: the worksheets, exam papers, and summaries still to come.
            const int worksheetCount = first ? 120 : static_cast<int>(rng.bounded(20, 131));
            // A count of 0 still produces a section, with a name and an empty worksheet list, so
            // clients get to see an empty section.
            const QList<std::pair<Bilingual, int>> worksheetPlan{
                {bi("أوراق العمل", "Worksheets"), worksheetCount},
                {bi("نماذج امتحانات", "Exam papers"), 6},
                {bi("ملخصات", "Summaries"), 0},
            };
            for (qsizetype s = 0; s < worksheetPlan.size(); ++s) {
                WorksheetSection section;
                // Worksheet sections are numbered from 51 within the course, 10151 to 10153 for
                // course 101. That keeps them apart from the video sections, so a worksheet id
                // cannot equal a lesson id.
                section.id = course.id * 100 + 51 + static_cast<int>(s);
                section.courseId = course.id;
                section.name = worksheetPlan.at(s).first;
                for (int n = 1; n <= worksheetPlan.at(s).second; ++n) {
                    Worksheet worksheet;
                    worksheet.id = section.id * 1000 + n;
                    worksheet.courseId = course.id;
                    worksheet.sectionId = section.id;
                    worksheet.number = n;
                    const Bilingual &topic = subject.topics.at((n - 1) % subject.topics.size());
                    if (s == 0) {
                        worksheet.title = {QStringLiteral("ورقة عمل %1: %2").arg(n).arg(topic.ar),
                                           QStringLiteral("Worksheet %1: %2").arg(n).arg(topic.en)};
                        worksheet.details = {QStringLiteral("تمارين على %1").arg(topic.ar),
                                             QStringLiteral("Exercises on %1").arg(topic.en)};
                    } else {
                        worksheet.title = {QStringLiteral("نموذج امتحان %1").arg(n),
                                           QStringLiteral("Exam paper %1").arg(n)};
                        worksheet.details = {QStringLiteral("امتحان تجريبي مع نموذج الإجابة"),
                                             QStringLiteral("A mock exam with its model answers")};
                    }
                    // Every fifth item is not free: 5, 10, 15 and so on. The numbering restarts
                    // per section, so exam paper 5 is not free either.
                    worksheet.isFree = n % 5 != 0;
                    section.worksheets.append(worksheet);
                }
                course.worksheetSections.append(section);
            }

            // Ways to enrol: a free trial, and plans on each of the four payment channels.
            const int base = 250 * level;
            // The method id is the course id with k as its last digit, so course 101 has methods
            // 1011 to 1018. k must stay in 1 to 9, or ids would run into those of the next course.
            auto method = [&course](int k, const char *type, int days, int cost, int status, bool renew) {
                course.methods.append(
                    {course.id * 10 + k, course.id, QString::fromLatin1(type), days, cost, status, renew});
            };
            method(1, "free", 3, 0, 1, false);
            method(2, "spay", 30, base * 4, 1, true);
            method(3, "zain", 30, base * 4, 1, true);
            method(4, "zain", 7, base, 1, true);
            method(5, "mtn", 30, base * 4, 1, true);
            // 100 less than the other 30-day plans: at level 1 that is 900 against 1000.
            method(6, "mbok", 30, base * 4 - 100, 1, false);
            method(7, "mbok", 90, base * 10, 1, false);
            method(8, "mbok", 365, base * 30, 0, false);

            // The size before the append is the position the course is about to take, so this must
            // come first. Positions are stored instead of addresses because a growing list may
            // move its elements.
            m_courseIndex.insert(course.id, m_courses.size());
            m_courses.append(course);
        }
    }

    // Order matters here: entries 1 and 3 share type "1", and the text of entry 3 relies on entry
    // 1 standing before it.
    m_ads = {
        {1, QStringLiteral("1"), bi("اشترك الآن واحصل على 3 أيام مجاناً", "Subscribe now: 3 days free"),
         bi("كل دروس الشهادة السودانية بالفيديو مع أوراق العمل، في مكان واحد.",
            "Every Sudanese certificate lesson on video, with worksheets, in one place."),
         bi("اتصل بنا للاستفسار", "Call us for details"), true},
        {2, QStringLiteral("2"), bi("مراجعات ليلة الامتحان", "Exam-eve revisions"),
         bi("مراجعات مركزة لكل المواد العلمية.", "Focused revisions for every science subject."),
         bi("متاحة الآن", "Available now"), true},
        {3, QStringLiteral("1"), bi("عرض منتهي", "Expired offer"),
         bi("هذا الإعلان لا يظهر: نافذة البداية تأخذ أول إعلان من النوع 1 فقط.",
            "Never shown: the start-up popup takes the first advertisement of type 1 only."),
         bi("", ""), false},
        {4, QStringLiteral("3"), bi("ادفع بمحفظة mBok", "Pay with your mBok wallet"),
         bi("اشحن محفظتك واشترك في أي مادة.", "Charge your wallet and subscribe to any course."),
         bi("بدون رسوم إضافية", "No extra fees"), true},
    };
}

// Looks the position up in the index rather than scanning, since the course list can be made
// large. The pointer refers to the element inside m_courses, so it holds only while the catalogue
// exists and that list is unchanged.
const Course *Catalogue::course(int id) const
{
    const auto it = m_courseIndex.constFind(id);
    return it == m_courseIndex.cend() ? nullptr : &m_courses.at(*it);
}

const StudyPath *Catalogue::path(int id) const
{
    for (const StudyPath &path : m_paths) {
        if (path.id == id)
            return &path;
    }
    return nullptr;
}

const StudyClass *Catalogue::studyClass(int id) const
{
    for (const StudyClass &studyClass : m_classes) {
        if (studyClass.id == id)
            return &studyClass;
    }
    return nullptr;
}

const Teacher *Catalogue::teacher(int id) const
{
    for (const Teacher &teacher : m_teachers) {
        if (teacher.id == id)
            return &teacher;
    }
    return nullptr;
}

// Searches only within the given course, so a section id belonging to another course gives null,
// as does an unknown course. Worksheet sections are not searched here.
const Section *Catalogue::section(int courseId, int sectionId) const
{
    const Course *owner = course(courseId);
    if (!owner)
        return nullptr;
    for (const Section &section : owner->sections) {
        if (section.id == sectionId)
            return &section;
    }
    return nullptr;
}

// Counterpart of section() for ids from 51 up within a course; a video section id gives null.
const WorksheetSection *Catalogue::worksheetSection(int courseId, int sectionId) const
{
    const Course *owner = course(courseId);
    if (!owner)
        return nullptr;
    for (const WorksheetSection &section : owner->worksheetSections) {
        if (section.id == sectionId)
            return &section;
    }
    return nullptr;
}

// Splits the id arithmetically instead of searching all lessons. 10101005 gives section 10101,
// course 101 and position 4. This works because build() appends lessons in number order without
// gaps; removing or sorting lessons would return the wrong one.
const Lesson *Catalogue::lesson(int lessonId) const
{
    // Identifiers encode their owners: lesson = section * 1000 + n, section = course * 100 + k.
    const int sectionId = lessonId / 1000;
    const Section *owner = section(sectionId / 100, sectionId);
    // Numbers start at 1 and positions at 0. An id ending in 000 gives -1, which the range check
    // below rejects along with numbers past the end of the section.
    const int index = lessonId % 1000 - 1;
    if (!owner || index < 0 || index >= owner->lessons.size())
        return nullptr;
    return &owner->lessons.at(index);
}

// Same scheme as lesson(), through the worksheet sections: 10151005 is the fifth worksheet of
// course 101. Ids in the empty summaries section, such as 10153001, fail the range check and give
// null.
const Worksheet *Catalogue::worksheet(int worksheetId) const
{
    const int sectionId = worksheetId / 1000;
    const WorksheetSection *owner = worksheetSection(sectionId / 100, sectionId);
    const int index = worksheetId % 1000 - 1;
    if (!owner || index < 0 || index >= owner->worksheets.size())
        return nullptr;
    return &owner->worksheets.at(index);
}

// Both ids must agree: method 1021 asked for under course 101 gives null, although course 102 has
// it.
const EnrolmentMethod *Catalogue::method(int courseId, int methodId) const
{
    const Course *owner = course(courseId);
    if (!owner)
        return nullptr;
    for (const EnrolmentMethod &method : owner->methods) {
        if (method.id == methodId)
            return &method;
    }
    return nullptr;
}

const Ad *Catalogue::ad(int id) const
{
    for (const Ad &ad : m_ads) {
        if (ad.id == id)
            return &ad;
    }
    return nullptr;
}

// Conditions that are set must all hold; an absent one does not restrict. Results keep catalogue
// order and point into m_courses. Path 3 with class 9 gives an empty list, since class 9 belongs
// to path 4.
QList<const Course *> Catalogue::filter(const std::optional<QString> &name, std::optional<int> pathId,
                                        std::optional<int> classId) const
{
    QList<const Course *> result;
    // A missing name and one made only of spaces both end up as an empty needle, which switches
    // the name test off.
    const QString needle = name ? name->trimmed() : QString();
    for (const Course &course : m_courses) {
        if (pathId && course.pathId != *pathId)
            continue;
        if (classId && course.classId != *classId)
            continue;
        // Compares the subject name in both languages, not the course details or the teacher.
        // "sci" therefore finds both Science and Computer Science courses.
        if (!needle.isEmpty() && !subject(course).name.contains(needle))
            continue;
        result.append(&course);
    }
    return result;
}

} // namespace qiro::devserver

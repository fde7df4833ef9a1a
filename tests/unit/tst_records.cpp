/*
 * Checks the functions that fill record lists from the service's JSON, and the conversion of JSON
 * numbers to whole numbers. One group of slots fills from a fixture and compares each field with
 * text written out here; another runs shared rules, such as clearing, failing and absent members,
 * over a table with an entry for each kind of fill. Both groups turn records into text lines
 * through describe, line and field and compare those lines. Slots build their own RecordLists, so
 * no records pass from one test to the next; only the constant table is shared.
 */
#include "model/record_lists.h"
#include "utilities/json_number.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using namespace qiro;
using namespace Qt::StringLiterals;

namespace {

// One line per record, fields in order, so a failed comparison shows every field at once. Texts are
// quoted, so "7" and 7 differ, and an absent field reads "-".
QString field(const std::optional<int> &value)
{
    return value ? QString::number(*value) : u"-"_s;
}

// The text is not escaped. missingOrNullMemberIsAbsent splits lines at " | ", so a fixture text
// holding that sequence would be counted as two fields; keep it out of the fixtures.
QString field(const std::optional<QString> &value)
{
    return value ? u'"' + *value + u'"' : u"-"_s;
}

QString field(const std::optional<bool> &value)
{
    return value ? (*value ? u"true"_s : u"false"_s) : u"-"_s;
}

// Holds a member kept as raw JSON, of whatever type it was sent. An absent one reads "-" as for
// the other types, while an empty array reads "[]".
QString field(const std::optional<QJsonValue> &value)
{
    if (!value)
        return u"-"_s;
    // A JSON document has an array or object at its top, so a bare value is wrapped in an array
    // and the two brackets are cut off again: 2.5 becomes "[2.5]", and the three characters from
    // index 1 give "2.5".
    QJsonArray wrapper{*value};
    const QByteArray json = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Calls the overload of field that fits each argument and joins the results. The overloads must
// stand above this template, since a lookup by argument type would not search this unnamed
// namespace. A record member of a new type needs an overload of its own.
template <typename... Fields> QString line(const Fields &...fields)
{
    return QStringList{field(fields)...}.join(u" | ");
}

// The order of the arguments here is the order of the fields in the expected strings further down.
// A field added to a record is checked only once it is listed in its describe as well.
QString describe(const CourseListData &r)
{
    return line(r.identifier, r.studyClassId, r.courseImage, r.courseName, r.className, r.teacherName,
                r.teacherImage, r.isUserSubscribe);
}
QString describe(const CourseSectionListData &r)
{
    return line(r.identifier, r.sectionName, r.sectionContent);
}
QString describe(const CourseSectionContentListData &r)
{
    return line(r.thumbnailImage, r.contentName, r.vimeoVideoFiles, r.vimeoVideoDuration);
}
QString describe(const VideoQualityList &r)
{
    return line(r.quality, r.publicName, r.videoLink);
}
QString describe(const WorksheetSectionListData &r)
{
    return line(r.identifier, r.sectionName, r.sectionContent);
}
QString describe(const WorksheetContentListData &r)
{
    return line(r.courseId, r.worksheetSectionId, r.identifier, r.sectionName, r.details, r.file);
}
QString describe(const StudyPathFilterList &r)
{
    return line(r.identifier, r.pathName, r.classes);
}
QString describe(const StudyClassFilterList &r)
{
    return line(r.id, r.name);
}
QString describe(const StudyClassFilterListBar &r)
{
    return line(r.identifier, r.className);
}
// Typed members with different JSON names meet here: enrolmentId is filled from "identifier" and
// enrolmentIsAutoRenewal from "isAutoRenewal", as the table of fills below lists them.
QString describe(const EnrolmentListData &r)
{
    return line(r.enrolmentId, r.enrolType, r.enrolmentDuration, r.enrolmentCost, r.status,
                r.enrolmentIsAutoRenewal);
}
QString describe(const UserEnrolmentListData &r)
{
    return line(r.enrolmentType, r.isEnrolled, r.courseId, r.enrolmentId, r.status);
}
QString describe(const MbokTransactionHistoryListData &r)
{
    return line(r.amount, r.creationDate);
}
QString describe(const AdsListData &r)
{
    return line(r.type, r.adsImage, r.text1, r.text2, r.text3, r.visible);
}

// Describes a whole list, one line for each record in list order. It has to follow the overloads
// for single records, for the same lookup reason as line.
template <typename Record> QStringList describe(const QList<Record> &list)
{
    QStringList lines;
    for (const Record &record : list)
        lines.append(describe(record));
    return lines;
}

QJsonValue fixture(const QString &name)
{
    QFile file(QStringLiteral(QIRO_TEST_FIXTURES "/records/") + name);
    // qFatal ends the whole run, so a fixture that cannot be opened is not mistaken for a broken
    // rule in the code under test.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // Reached when the text does not parse, since the document is then null and neither object nor
    // array.
    qFatal("fixture %s is not JSON", qPrintable(name));
    return {};
}

// For JSON written inside the tests. It stops the run on a syntax error, because a mistyped
// literal would otherwise pass as bad input that a fill rightly refuses.
QJsonValue parse(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("test JSON does not parse: %s", json);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Every fill described the same way, so the rules they share are checked over all of them.
struct FillKind
{
    // Opens the names of the rows, as in "courseData: no data", so a failure tells which fill
    // broke the rule.
    const char *name;
    const char *fixture; // a valid input with at least two elements
    bool plainArray;     // handed the array itself rather than an answer with "data"
    qsizetype leading;   // entries the fill puts before the records (the class bar's "all")
    bool appends;        // keeps the records of earlier fills
    // JSON names, in their exact letter case, and not the names of the record's fields. A nested
    // value is listed by its parent, as "class" for the class name. Each must be present in the
    // fixture's second element, and a value of the wrong type in it must make the fill fail.
    QStringList members; // the typed members it reads from an element
    // Kept apart from the typed members because these accept any JSON type, so they take part only
    // in the tests for missing and null members.
    QStringList raw;     // the members it keeps as raw JSON
    // Both pointers take the whole RecordLists, which gives every entry the same signature
    // although the lists hold different record types.
    FillResult (*fill)(RecordLists &, const QJsonValue &);
    QStringList (*records)(const RecordLists &);
};

// Binds a fill function to the list it works on. Both are template arguments, so each pair gives a
// plain function whose address fits the table.
template <auto Fill, auto List> FillResult runFill(RecordLists &lists, const QJsonValue &json)
{
    return Fill(lists.*List, json);
}

template <auto List> QStringList recordsOf(const RecordLists &lists)
{
    return describe(lists.*List);
}

// Expands to the last two initialisers of an entry, fill and records, so that both are bound to
// the same list.
#define QIRO_FILL(function, list) &runFill<&function, &RecordLists::list>, &recordsOf<&RecordLists::list>

// The table of all fills under the shared rules. A new fill gets those tests by being added here,
// provided its fixture has at least two elements with every listed member set.
const QList<FillKind> &fillKinds()
{
    // Built on first use and never changed, so references to its entries stay valid. Test rows
    // hold positions in this list, and courseData has to stay first: memberOfWrongTypeFails_data
    // refers to it as 0.
    static const QList<FillKind> kinds{
        {"courseData",
         "courses.json",
         false,
         0,
         false,
         {u"identifier"_s, u"studyClassId"_s, u"courseImage"_s, u"courseName"_s, u"class"_s, u"teacherData"_s,
          u"teacherImage"_s, u"isUserSubscribe"_s},
         {},
         QIRO_FILL(CourseListData::courseData, courseList)},
        {"sectionData",
         "sections.json",
         false,
         0,
         false,
         {u"identifier"_s, u"sectionName"_s, u"sectionContent"_s},
         {},
         QIRO_FILL(CourseSectionListData::sectionData, sectionList)},
        {"sectionContentData",
         "section_contents_page1.json",
         false,
         0,
         true,
         {u"thumbnailImage"_s, u"contentName"_s, u"vimeoVideoDuration"_s},
         {u"vimeoVideoFiles"_s},
         QIRO_FILL(CourseSectionContentListData::sectionContentData, sectionContentList)},
        {"videoQualityData",
         "video_files.json",
         true,
         0,
         false,
         {u"video_info"_s, u"video_link"_s},
         {},
         QIRO_FILL(VideoQualityList::videoQualityData, videoQualityList)},
        {"worksheetSectionData",
         "worksheet_sections.json",
         false,
         0,
         false,
         {u"identifier"_s, u"sectionName"_s, u"sectionContent"_s},
         {},
         QIRO_FILL(WorksheetSectionListData::sectionData, worksheetSectionList)},
        {"contentData",
         "worksheet_contents.json",
         false,
         0,
         false,
         {u"courseId"_s, u"worksheetSectionId"_s, u"identifier"_s, u"sectionName"_s, u"details"_s, u"File"_s},
         {},
         QIRO_FILL(WorksheetContentListData::contentData, contentList)},
        {"studyPathFilterData",
         "filter_data.json",
         false,
         0,
         false,
         {u"identifier"_s, u"pathName"_s},
         {u"classes"_s},
         QIRO_FILL(StudyPathFilterList::studyPathFilterData, studyPathList)},
        {"studyClassFilterData",
         "classes.json",
         true,
         0,
         false,
         {u"id"_s, u"name"_s},
         {},
         QIRO_FILL(StudyClassFilterList::studyClassFilterData, studyClassList)},
        {"classBarData",
         "class_bar.json",
         false,
         1,
         false,
         {u"identifier"_s, u"className"_s},
         {},
         QIRO_FILL(StudyClassFilterListBar::studyClassFilterData, studyClassBarList)},
        {"enrolmentData",
         "enrolment_methods.json",
         false,
         0,
         false,
         {u"identifier"_s, u"enrolType"_s, u"enrolmentDuration"_s, u"enrolmentCost"_s, u"status"_s,
          u"isAutoRenewal"_s},
         {},
         QIRO_FILL(EnrolmentListData::enrolmentData, enrolmentMethodData)},
        {"userEnrolmentData",
         "user_enrolments.json",
         false,
         0,
         false,
         {u"enrolmentType"_s, u"isEnrolled"_s, u"courseId"_s, u"enrolmentId"_s, u"status"_s},
         {},
         QIRO_FILL(UserEnrolmentListData::userEnrolmentData, userEnrolmentList)},
        {"transactionData",
         "transactions.json",
         false,
         0,
         false,
         {u"Amount"_s, u"creationDate"_s},
         {},
         QIRO_FILL(MbokTransactionHistoryListData::transactionData, transactionList)},
        {"adsData",
         "ads.json",
         false,
         0,
         false,
         {u"Type"_s, u"AdsImage"_s, u"Text1"_s, u"Text2"_s, u"Text3"_s, u"Visible"_s},
         {},
         QIRO_FILL(AdsListData::adsData, adsList)},
    };
    return kinds;
}

// Anything that is not an array turns into an empty one here without an error, so this is meant
// for valid fixtures only.
QJsonArray elementsOf(const FillKind &kind, const QJsonValue &input)
{
    return kind.plainArray ? input.toArray() : input.toObject().value(u"data").toArray();
}

// Returns the input with its elements exchanged and the other members of the answer kept. The
// object is a copy, so the caller's input stays as it was.
QJsonValue withElements(const FillKind &kind, const QJsonValue &input, const QJsonArray &elements)
{
    if (kind.plainArray)
        return elements;
    QJsonObject answer = input.toObject();
    answer.insert(u"data"_s, elements);
    return answer;
}

// A value of a JSON type other than the one the member holds in the fixture.
QJsonValue wrongTypeFor(const QJsonValue &value)
{
    // The replacements are near misses where possible: the number 7 for a text, the text "7" for a
    // number and the text "true" for a truth value. Code that converts between types instead of
    // checking them would let these through.
    switch (value.type()) {
    case QJsonValue::String:
        return 7;
    case QJsonValue::Double:
        return u"7"_s;
    case QJsonValue::Bool:
        return u"true"_s;
    case QJsonValue::Object:
        return u"not an object"_s;
    // Arrays and null end here; an object is neither.
    default:
        return QJsonObject{};
    }
}

} // namespace

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Numbers of the service become integers only when they are whole and fit; a huge or
    // fractional one is no number at all, never undefined behaviour.
    void wholeNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<int>>("asInt");
        QTest::addColumn<std::optional<qint64>>("asInt64");
        // The empty values are typed, because a bare nullopt would not match the type of its
        // column.
        const std::optional<int> noInt;
        const std::optional<qint64> noInt64;
        QTest::newRow("zero") << QJsonValue(0) << std::optional<int>(0) << std::optional<qint64>(0);
        QTest::newRow("negative") << QJsonValue(-7) << std::optional<int>(-7) << std::optional<qint64>(-7);
        // The limits are written as doubles, the form in which JSON numbers are commonly held. Up
        // to 2^53 a double holds each whole number exactly, so 2147483647 and 2147483648 stay
        // distinct and the edge is tested to the unit.
        QTest::newRow("int max") << QJsonValue(2147483647.0) << std::optional<int>(2147483647)
                                 << std::optional<qint64>(2147483647);
        QTest::newRow("int max + 1") << QJsonValue(2147483648.0) << noInt
                                     << std::optional<qint64>(2147483648LL);
        // 2147483648 does not fit an int, so the smallest int is written as -2147483647 - 1.
        QTest::newRow("int min") << QJsonValue(-2147483648.0) << std::optional<int>(-2147483647 - 1)
                                 << std::optional<qint64>(-2147483648LL);
        QTest::newRow("int min - 1") << QJsonValue(-2147483649.0) << noInt
                                     << std::optional<qint64>(-2147483649LL);
        // The largest qint64 is 2^63 - 1, which becomes 2^63 when converted to a double. A range
        // check written as "not greater than the maximum" in doubles would therefore accept this
        // value, and converting it would be undefined.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << noInt << noInt64;
        QTest::newRow("1e300") << QJsonValue(1e300) << noInt << noInt64;
        QTest::newRow("-1e300") << QJsonValue(-1e300) << noInt << noInt64;
        QTest::newRow("fraction") << QJsonValue(3.5) << noInt << noInt64;
        // Digits inside a text are not a number; nothing is parsed out of them.
        QTest::newRow("text") << QJsonValue(QStringLiteral("12")) << noInt << noInt64;
        QTest::newRow("null") << QJsonValue() << noInt << noInt64;
    }
    void wholeNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<int>, asInt);
        QFETCH(std::optional<qint64>, asInt64);
        // One value is read at both widths: 2147483648 is absent as an int but present as a
        // qint64.
        QCOMPARE(wholeNumber<int>(value), asInt);
        QCOMPARE(wholeNumber<qint64>(value), asInt64);
    }

    // Each fill on its fixture, every field checked.
    void courseData();
    void sectionData();
    void sectionContentDataAppendsPages();
    void videoQualityData();
    void worksheetData();
    void filterData();
    void classBarPutsAllFirst();
    void enrolmentData();
    void userEnrolmentData();
    void transactionData();
    void adsDataKeepsInvisibleAndOnlyTheLastFill();

    // Rules shared by every fill.
    void emptyArrayGivesEmptyList_data();
    void emptyArrayGivesEmptyList();
    void refillClearsOrAppends_data();
    void refillClearsOrAppends();
    void inputWithoutArrayFails_data();
    void inputWithoutArrayFails();
    void elementNotAnObjectFails_data();
    void elementNotAnObjectFails();
    void memberOfWrongTypeFails_data();
    void memberOfWrongTypeFails();
    void missingOrNullMemberIsAbsent_data();
    void missingOrNullMemberIsAbsent();
    void unreadMembersAreIgnored_data();
    void unreadMembersAreIgnored();

    // Reading particular JSON forms.
    void integerForms_data();
    void integerForms();
    void nestedMember_data();
    void nestedMember();
    void rawJsonKeptAsSent_data();
    void rawJsonKeptAsSent();
};

void TestRecords::courseData()
{
    RecordLists lists;
    const FillResult result = CourseListData::courseData(lists.courseList, fixture(u"courses.json"_s));
    QVERIFY2(result.ok(), qPrintable(result.reason()));
    // A success carries no reason, so callers may show the reason only after a failure.
    QVERIFY(result.reason().isEmpty());
    // The extra parentheses around the list keep the macro from taking the commas inside the
    // braces as separators of its own arguments.
    QCOMPARE(
        describe(lists.courseList),
        (QStringList{
            u"101 | 7 | \"https://cdn.example/courses/101.png\" | \"الرياضيات\" | \"الصف الثامن\" | \"أحمد علي\" | \"https://cdn.example/teachers/3.png\" | true"_s,
            u"102 | 8 | \"https://cdn.example/courses/102.png\" | \"English Grammar\" | \"Grade 9\" | \"Sara Hassan\" | \"https://cdn.example/teachers/4.png\" | false"_s,
        }));
}

void TestRecords::sectionData()
{
    RecordLists lists;
    QVERIFY(CourseSectionListData::sectionData(lists.sectionList, fixture(u"sections.json"_s)).ok());
    QCOMPARE(describe(lists.sectionList),
             (QStringList{u"11 | \"الوحدة الأولى\" | 120"_s, u"12 | \"Unit 2\" | 0"_s}));
    // Course sections and worksheet sections have fields of the same names. An empty second list
    // shows that the fill wrote only to the one it was given.
    QVERIFY(lists.worksheetSectionList.isEmpty());
}

void TestRecords::sectionContentDataAppendsPages()
{
    RecordLists lists;
    QVERIFY(CourseSectionContentListData::sectionContentData(lists.sectionContentList,
                                                             fixture(u"section_contents_page1.json"_s))
                .ok());
    QVERIFY(CourseSectionContentListData::sectionContentData(lists.sectionContentList,
                                                             fixture(u"section_contents_page2.json"_s))
                .ok());
    const QStringList records = describe(lists.sectionContentList);
    // The second page is added behind the first, giving three records in the order the pages were
    // read. Nothing is cleared between the two calls.
    QCOMPARE(records.size(), 3);
    // Object keys come out sorted, as QJsonObject keeps them, so public_name stands before quality
    // whatever the order in the fixture.
    QCOMPARE(
        records.at(0),
        u"\"https://cdn.example/thumbs/1.jpg\" | \"الدرس 1\" | [{\"video_info\":{\"public_name\":\"SD 360p\",\"quality\":\"360p\"},\"video_link\":\"http://127.0.0.1:8081/video/1/360p.mp4\"},{\"video_info\":{\"public_name\":\"HD 720p\",\"quality\":\"720p\"},\"video_link\":\"http://127.0.0.1:8081/video/1/720p.mp4\"}] | \"12:30\""_s);
    QCOMPARE(records.at(1), u"\"https://cdn.example/thumbs/2.jpg\" | \"الدرس 2\" | [] | \"08:05\""_s);
    QCOMPARE(
        records.at(2),
        u"\"https://cdn.example/thumbs/3.jpg\" | \"الدرس 3\" | [{\"video_info\":{\"public_name\":\"240p\",\"quality\":\"240p\"},\"video_link\":\"http://127.0.0.1:8081/video/3/240p.mp4\"}] | \"01:02:00\""_s);

    // A lesson's files, as kept, are what the quality list reads.
    QVERIFY(VideoQualityList::videoQualityData(lists.videoQualityList,
                                               *lists.sectionContentList.at(0).vimeoVideoFiles)
                .ok());
    // Quality and public name are read from the nested "video_info", while the link stands beside
    // it in the element.
    QCOMPARE(describe(lists.videoQualityList),
             (QStringList{u"\"360p\" | \"SD 360p\" | \"http://127.0.0.1:8081/video/1/360p.mp4\""_s,
                          u"\"720p\" | \"HD 720p\" | \"http://127.0.0.1:8081/video/1/720p.mp4\""_s}));
}

void TestRecords::videoQualityData()
{
    RecordLists lists;
    QVERIFY(VideoQualityList::videoQualityData(lists.videoQualityList, fixture(u"video_files.json"_s)).ok());
    QCOMPARE(describe(lists.videoQualityList),
             (QStringList{u"\"540p\" | \"SD 540p\" | \"http://127.0.0.1:8081/video/1/540p.mp4\""_s,
                          u"\"1080p\" | \"HD 1080p\" | \"http://127.0.0.1:8081/video/1/1080p.mp4\""_s}));

    // A lesson without files leaves no quality to choose.
    QVERIFY(VideoQualityList::videoQualityData(lists.videoQualityList, QJsonArray{}).ok());
    // Two qualities were in the list just before, so an empty list proves that it was cleared and
    // not merely left unfilled.
    QVERIFY(lists.videoQualityList.isEmpty());
}

void TestRecords::worksheetData()
{
    RecordLists lists;
    QVERIFY(WorksheetSectionListData::sectionData(lists.worksheetSectionList,
                                                  fixture(u"worksheet_sections.json"_s))
                .ok());
    QCOMPARE(describe(lists.worksheetSectionList),
             (QStringList{u"21 | \"أوراق العمل\" | 121"_s, u"22 | \"Revision\" | 3"_s}));
    QVERIFY(lists.sectionList.isEmpty());

    QVERIFY(
        WorksheetContentListData::contentData(lists.contentList, fixture(u"worksheet_contents.json"_s)).ok());
    QCOMPARE(describe(lists.contentList),
             (QStringList{
                 u"101 | 21 | 501 | \"ورقة 1\" | \"الكسور\" | \"https://cdn.example/sheets/501.pdf\""_s,
                 u"101 | 21 | 502 | \"Sheet 2\" | \"Fractions\" | \"https://cdn.example/sheets/502.pdf\""_s,
             }));
}

// Follows the choice of a filter through two fills: the paths are read first, then the raw classes
// of one path become the input of the class list.
void TestRecords::filterData()
{
    RecordLists lists;
    QVERIFY(
        StudyPathFilterList::studyPathFilterData(lists.studyPathList, fixture(u"filter_data.json"_s)).ok());
    QCOMPARE(
        describe(lists.studyPathList),
        (QStringList{
            u"1 | \"الأساس\" | [{\"id\":7,\"name\":\"الصف الثامن\"},{\"id\":8,\"name\":\"الصف التاسع\"}]"_s,
            u"2 | \"الثانوي\" | []"_s}));

    // Choosing a path lists its classes from the raw "classes" kept on the path.
    QVERIFY(
        StudyClassFilterList::studyClassFilterData(lists.studyClassList, *lists.studyPathList.at(0).classes)
            .ok());
    QCOMPARE(describe(lists.studyClassList),
             (QStringList{u"7 | \"الصف الثامن\""_s, u"8 | \"الصف التاسع\""_s}));
    // The second path has an empty array, which is a valid answer. The two classes of the first
    // path must go, or they would be offered under the wrong path.
    QVERIFY(
        StudyClassFilterList::studyClassFilterData(lists.studyClassList, *lists.studyPathList.at(1).classes)
            .ok());
    QVERIFY(lists.studyClassList.isEmpty());
    // The class bar has a list of its own, with similar records; choosing a path must not touch
    // it.
    QVERIFY(lists.studyClassBarList.isEmpty());
}

void TestRecords::classBarPutsAllFirst()
{
    RecordLists lists;
    QVERIFY(
        StudyClassFilterListBar::studyClassFilterData(lists.studyClassBarList, fixture(u"class_bar.json"_s))
            .ok());
    // Three classes from the answer and the entry for all classes, which the fill adds by itself.
    QCOMPARE(lists.studyClassBarList.size(), 4);
    // "الكل" spelled out in UTF-8 bytes, so a wrongly encoded literal in the program cannot pass.
    const QString all = QString::fromUtf8("\xd8\xa7\xd9\x84\xd9\x83\xd9\x84");
    // Identifier 0 marks the choice of all classes and does not come from the service.
    QCOMPARE(lists.studyClassBarList.at(0).identifier, std::optional<int>(0));
    QCOMPARE(lists.studyClassBarList.at(0).className, std::optional<QString>(all));
    QCOMPARE(describe(lists.studyClassBarList),
             (QStringList{u"0 | \""_s + all + u'"', u"7 | \"الصف الثامن\""_s, u"8 | \"الصف التاسع\""_s,
                          u"9 | \"الصف العاشر\""_s}));
    QCOMPARE(lists.studyClassBarList.at(0), StudyClassFilterListBar::allClasses());

    // A failed answer still leaves the choice of all classes, and only one of it.
    QVERIFY(!StudyClassFilterListBar::studyClassFilterData(lists.studyClassBarList, QJsonValue(401)).ok());
    // The list shrinks from four entries to one: the old ones are cleared and the entry for all is
    // put back although the answer is only a status code. A second such entry would mean that the
    // clearing was left out.
    QCOMPARE(describe(lists.studyClassBarList), QStringList{u"0 | \""_s + all + u'"'});
}

void TestRecords::enrolmentData()
{
    RecordLists lists;
    QVERIFY(EnrolmentListData::enrolmentData(lists.enrolmentMethodData, fixture(u"enrolment_methods.json"_s))
                .ok());
    // A cost of 0 is a value like any other and reads "0"; only a missing or null cost would read
    // "-".
    QCOMPARE(describe(lists.enrolmentMethodData), (QStringList{u"31 | \"free\" | 30 | 0 | 1 | false"_s,
                                                               u"32 | \"mbok\" | 90 | 2500 | 1 | true"_s}));
}

void TestRecords::userEnrolmentData()
{
    RecordLists lists;
    QVERIFY(
        UserEnrolmentListData::userEnrolmentData(lists.userEnrolmentList, fixture(u"user_enrolments.json"_s))
            .ok());
    // isEnrolled is a truth value and status an integer, so "true" and "1" show that the two are
    // neither exchanged nor converted into each other.
    QCOMPARE(describe(lists.userEnrolmentList),
             (QStringList{u"\"zain\" | true | 101 | 33 | 1"_s, u"\"spay\" | false | 102 | 34 | 0"_s}));

    // A user without enrolments: the list ends empty, not with the previous user's.
    QVERIFY(UserEnrolmentListData::userEnrolmentData(lists.userEnrolmentList, parse(R"({"data": []})")).ok());
    QVERIFY(lists.userEnrolmentList.isEmpty());
}

void TestRecords::transactionData()
{
    RecordLists lists;
    QVERIFY(MbokTransactionHistoryListData::transactionData(lists.transactionList,
                                                            fixture(u"transactions.json"_s))
                .ok());
    // Amounts stay text as sent. Reading them as numbers would lose the closing zeros of "2500.00"
    // and "-150.50".
    QCOMPARE(describe(lists.transactionList), (QStringList{u"\"2500.00\" | \"2024-03-01 10:15:00\""_s,
                                                           u"\"-150.50\" | \"2024-03-02 18:40:12\""_s}));
}

void TestRecords::adsDataKeepsInvisibleAndOnlyTheLastFill()
{
    RecordLists lists;
    QVERIFY(AdsListData::adsData(lists.adsList, fixture(u"ads.json"_s)).ok());
    // The second ad is hidden and is still in the list with its flag. Its empty texts read as a
    // pair of quotes, which differs from an absent text.
    QCOMPARE(
        describe(lists.adsList),
        (QStringList{
            u"\"1\" | \"https://cdn.example/ads/1.png\" | \"عرض خاص\" | \"اشترك الآن\" | \"1133\" | true"_s,
            u"\"2\" | \"https://cdn.example/ads/2.png\" | \"Hidden\" | \"\" | \"\" | false"_s}));

    QVERIFY(
        AdsListData::adsData(lists.adsList, parse(R"({"data": [{"Type": "3", "Visible": false}]})")).ok());
    // Only the new ad is left, and the members it lacks are absent. They do not take over values
    // from the earlier fill.
    QCOMPARE(describe(lists.adsList), QStringList{u"\"3\" | - | - | - | - | false"_s});
}

// The rows carry a position in the table of fills instead of the entry itself, which would need
// registering as a meta type. Two other slots reuse these rows.
void TestRecords::emptyArrayGivesEmptyList_data()
{
    QTest::addColumn<int>("kind");
    for (qsizetype i = 0; i < fillKinds().size(); ++i)
        QTest::newRow(fillKinds().at(i).name) << int(i);
}

void TestRecords::emptyArrayGivesEmptyList()
{
    QFETCH(int, kind);
    const FillKind &fill = fillKinds().at(kind);
    RecordLists lists;
    // Starts from the real fixture and exchanges only the elements, so the other members of the
    // answer are as the service sends them.
    const QJsonValue input = withElements(fill, fixture(QString::fromLatin1(fill.fixture)), QJsonArray{});
    const FillResult result = fill.fill(lists, input);
    QVERIFY2(result.ok(), qPrintable(result.reason()));
    // An empty answer is a success. It leaves 1 entry for the class bar and 0 for the others.
    QCOMPARE(fill.records(lists).size(), fill.leading);
}

void TestRecords::refillClearsOrAppends_data()
{
    // A data slot is an ordinary method, so it can be called to give this test the same rows.
    emptyArrayGivesEmptyList_data();
}

void TestRecords::refillClearsOrAppends()
{
    QFETCH(int, kind);
    const FillKind &fill = fillKinds().at(kind);
    const QJsonValue input = fixture(QString::fromLatin1(fill.fixture));
    // Counted from the fixture, so adding elements to a fixture does not break this test.
    const qsizetype count = elementsOf(fill, input).size();

    RecordLists lists;
    QVERIFY(fill.fill(lists, input).ok());
    const QStringList once = fill.records(lists);
    QCOMPARE(once.size(), fill.leading + count);

    QVERIFY(fill.fill(lists, input).ok());
    const QStringList twice = fill.records(lists);
    if (fill.appends) {
        // Pages pile up even when they are equal: the fill does not look for duplicates.
        QCOMPARE(twice, once + once);
    } else {
        // Equality also covers the class bar, where the leading entry must not be there twice
        // after the second fill.
        QCOMPARE(twice, once);
    }

    // A second fill with one element of its own.
    QJsonArray single{elementsOf(fill, input).at(1)};
    // The second element is used, not the first, so that a first record left over from before
    // would be noticed.
    QVERIFY(fill.fill(lists, withElements(fill, input, single)).ok());
    const QStringList third = fill.records(lists);
    if (fill.appends) {
        // once.mid(1, 1) is the record of the second element, as the appending fill has no leading
        // entries.
        QCOMPARE(third, once + once + once.mid(1, 1));
    } else {
        // For the class bar once holds the entry for all, then 7, 8 and 9. With leading at 1,
        // mid(0, 1) gives the entry for all and mid(2, 1) gives 8, so two lines are expected.
        QCOMPARE(third, once.mid(0, fill.leading) + once.mid(fill.leading + 1, 1));
    }
}

void TestRecords::inputWithoutArrayFails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonValue>("input");
    for (qsizetype i = 0; i < fillKinds().size(); ++i) {
        const FillKind &fill = fillKinds().at(i);
        // Captures the loop's position and entry by reference and is called only within the same
        // turn of the loop. It puts the name of the fill before the description of the input.
        auto row = [&](const char *what, const QJsonValue &input) {
            QTest::addRow("%s: %s", fill.name, what) << int(i) << input;
        };
        // A request that failed hands the status code, or nothing, instead of JSON.
        row("status code", QJsonValue(401));
        row("nothing", QJsonValue());
        row("null", QJsonValue(QJsonValue::Null));
        row("text", QJsonValue(u"data"_s));
        row("truth value", QJsonValue(true));
        if (fill.plainArray) {
            // The two shapes are not interchangeable: a fill that takes the array itself does not
            // look for "data" inside an object.
            row("answer object instead of the array", parse(R"({"data": []})"));
        } else {
            // The reverse case, with an array whose elements are all valid. It must be refused
            // because only the "data" member is searched for them.
            row("array instead of the answer", elementsOf(fill, fixture(QString::fromLatin1(fill.fixture))));
            row("no data", parse(R"({"code": 200})"));
            row("data null", parse(R"({"data": null})"));
            // An object with numbered keys resembles an array, and the next row holds an array
            // written as text. Neither is converted.
            row("data object", parse(R"({"data": {"0": {}}})"));
            row("data text", parse(R"({"data": "[]"})"));
            row("data number", parse(R"({"data": 0})"));
        }
    }
}

void TestRecords::inputWithoutArrayFails()
{
    QFETCH(int, kind);
    QFETCH(QJsonValue, input);
    const FillKind &fill = fillKinds().at(kind);

    RecordLists lists;
    const QJsonValue good = fixture(QString::fromLatin1(fill.fixture));
    // Fills the list first, so that the failure below has records to clear or to keep.
    QVERIFY(fill.fill(lists, good).ok());
    const QStringList before = fill.records(lists);

    const FillResult result = fill.fill(lists, input);
    QVERIFY(!result.ok());
    // The conversion to bool must agree with ok(), since callers may test a result either way.
    QVERIFY(!bool(result));
    QVERIFY(!result.reason().isEmpty());
    // The list was cleared before the input was looked at, as for any fill; the pages of lessons
    // are the caller's to clear and stay.
    if (fill.appends)
        QCOMPARE(fill.records(lists), before);
    else
        QCOMPARE(fill.records(lists), before.mid(0, fill.leading));
}

void TestRecords::elementNotAnObjectFails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonValue>("element");
    for (qsizetype i = 0; i < fillKinds().size(); ++i) {
        const char *name = fillKinds().at(i).name;
        QTest::addRow("%s: number", name) << int(i) << QJsonValue(5);
        // The text looks like an object but is not parsed; the array further down holds an object
        // but is not unwrapped.
        QTest::addRow("%s: text", name) << int(i) << QJsonValue(u"{}"_s);
        QTest::addRow("%s: null", name) << int(i) << QJsonValue(QJsonValue::Null);
        QTest::addRow("%s: array", name) << int(i) << QJsonValue(QJsonArray{QJsonObject{}});
        QTest::addRow("%s: truth value", name) << int(i) << QJsonValue(false);
    }
}

void TestRecords::elementNotAnObjectFails()
{
    QFETCH(int, kind);
    QFETCH(QJsonValue, element);
    const FillKind &fill = fillKinds().at(kind);
    const QJsonValue good = fixture(QString::fromLatin1(fill.fixture));
    const QJsonArray elements = elementsOf(fill, good);

    RecordLists expected;
    // The expected state comes from a fill with the first element alone. That also accounts for
    // the leading entry of the class bar.
    QVERIFY(fill.fill(expected, withElements(fill, good, QJsonArray{elements.at(0)})).ok());

    RecordLists lists;
    // The bad element stands between two good ones, so the test sees both what is kept before it
    // and that reading stops there.
    const FillResult result =
        fill.fill(lists, withElements(fill, good, QJsonArray{elements.at(0), element, elements.at(1)}));
    QVERIFY(!result.ok());
    // Elements are counted from 0 in the reason, so the middle one is element 1.
    QVERIFY2(result.reason().contains(u"element 1"), qPrintable(result.reason()));
    // The record read before the bad element stays; nothing after it is read.
    QCOMPARE(fill.records(lists), fill.records(expected));
}

void TestRecords::memberOfWrongTypeFails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("value");
    for (qsizetype i = 0; i < fillKinds().size(); ++i) {
        const FillKind &fill = fillKinds().at(i);
        // The second element is inspected because memberOfWrongTypeFails alters that one.
        const QJsonObject element =
            elementsOf(fill, fixture(QString::fromLatin1(fill.fixture))).at(1).toObject();
        for (const QString &member : fill.members) {
            QVERIFY2(element.contains(member), qPrintable(member)); // the fixture has every member
            const QJsonValue value = wrongTypeFor(element.value(member));
            // The name of the row shows the wrong value as JSON in an array, for example
            // courseData: identifier as ["7"], where the fixture holds a number.
            QTest::addRow("%s: %s as %s", fill.name, qPrintable(member),
                          qPrintable(QString::fromUtf8(
                              QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))))
                << int(i) << member << value;
        }
    }
    // The wrong types the reading code is most likely to let through.
    const int courses = 0;
    QTest::newRow("courseData: integer as 3.5") << courses << u"identifier"_s << QJsonValue(3.5);
    QTest::newRow("courseData: text as object") << courses << u"courseName"_s << QJsonValue(QJsonObject{});
    QTest::newRow("courseData: text as array") << courses << u"courseImage"_s << QJsonValue(QJsonArray{});
    QTest::newRow("courseData: text as truth value") << courses << u"teacherImage"_s << QJsonValue(true);
    // 1 is not accepted as true, nor true as an integer in the next row.
    QTest::newRow("courseData: truth value as number") << courses << u"isUserSubscribe"_s << QJsonValue(1);
    QTest::newRow("courseData: integer as truth value") << courses << u"studyClassId"_s << QJsonValue(true);
    // "class" is the parent object of the class name. A parent of another type is an error, not a
    // reason to treat the name as absent.
    QTest::newRow("courseData: parent as array") << courses << u"class"_s << QJsonValue(QJsonArray{});
    QTest::newRow("courseData: parent as number") << courses << u"teacherData"_s << QJsonValue(3);
}

void TestRecords::memberOfWrongTypeFails()
{
    QFETCH(int, kind);
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    const FillKind &fill = fillKinds().at(kind);
    const QJsonValue good = fixture(QString::fromLatin1(fill.fixture));
    QJsonArray elements = elementsOf(fill, good);
    // Reading from a JSON array gives a copy, so the changed element has to be put back with
    // replace.
    QJsonObject second = elements.at(1).toObject();
    second.insert(member, value);
    elements.replace(1, second);

    RecordLists expected;
    QVERIFY(fill.fill(expected, withElements(fill, good, QJsonArray{elements.at(0)})).ok());

    RecordLists lists;
    const FillResult result = fill.fill(lists, withElements(fill, good, elements));
    // One wrong member fails the whole element; it is not taken as absent and the record is not
    // added with the rest of its fields.
    QVERIFY(!result.ok());
    // The reason names the element and the member.
    QVERIFY2(result.reason().contains(u"element 1"), qPrintable(result.reason()));
    // The name is looked for with its quotation marks, so a longer name that contains it cannot
    // satisfy the check.
    QVERIFY2(result.reason().contains(u'"' + member + u'"'), qPrintable(result.reason()));
    QCOMPARE(fill.records(lists), fill.records(expected));
}

void TestRecords::missingOrNullMemberIsAbsent_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("member");
    for (qsizetype i = 0; i < fillKinds().size(); ++i) {
        const FillKind &fill = fillKinds().at(i);
        // Raw members take part here too: null means absent for them as well, although they accept
        // every other JSON type.
        for (const QString &member : fill.members + fill.raw)
            QTest::addRow("%s: %s", fill.name, qPrintable(member)) << int(i) << member;
    }
}

void TestRecords::missingOrNullMemberIsAbsent()
{
    QFETCH(int, kind);
    QFETCH(QString, member);
    const FillKind &fill = fillKinds().at(kind);
    const QJsonValue good = fixture(QString::fromLatin1(fill.fixture));
    const QJsonArray elements = elementsOf(fill, good);

    RecordLists full;
    // Two elements are enough: one to alter and one to show that the next record does not shift or
    // change.
    QVERIFY(fill.fill(full, withElements(fill, good, QJsonArray{elements.at(0), elements.at(1)})).ok());

    QJsonObject missing = elements.at(0).toObject();
    // Removing a member that is not there does nothing, so without this check a wrong name in the
    // table would be reported as a fault of the fill.
    QVERIFY(missing.contains(member));
    missing.remove(member);
    QJsonObject null = elements.at(0).toObject();
    // This stores an explicit null. Inserting an undefined value would remove the member and
    // repeat the first case.
    null.insert(member, QJsonValue::Null);

    RecordLists withMissing;
    const FillResult missingResult =
        fill.fill(withMissing, withElements(fill, good, QJsonArray{missing, elements.at(1)}));
    QVERIFY2(missingResult.ok(), qPrintable(missingResult.reason()));
    RecordLists withNull;
    const FillResult nullResult =
        fill.fill(withNull, withElements(fill, good, QJsonArray{null, elements.at(1)}));
    QVERIFY2(nullResult.ok(), qPrintable(nullResult.reason()));

    const QStringList expected = fill.records(full);
    const QStringList got = fill.records(withMissing);
    QCOMPARE(got.size(), expected.size());
    // Exactly one field of the first record went absent; the second record is untouched.
    const QStringList fullFields = expected.at(fill.leading).split(u" | "_s);
    // The record to compare comes after the leading entries: index 1 for the class bar, 0 for the
    // others.
    const QStringList gotFields = got.at(fill.leading).split(u" | "_s);
    QCOMPARE(gotFields.size(), fullFields.size());
    // Counts the fields that differ from the full record. Without "class", the course line changes
    // only in its fifth field, from the class name to "-", which gives 1. A member already null in
    // the fixture would give 0 and fail below.
    int changed = 0;
    for (qsizetype f = 0; f < fullFields.size(); ++f) {
        if (gotFields.at(f) != fullFields.at(f)) {
            ++changed;
            QCOMPARE(gotFields.at(f), u"-"_s);
        }
    }
    // Both fields of the video quality come from "video_info".
    QCOMPARE(changed, member == u"video_info" ? 2 : 1);
    QCOMPARE(got.at(fill.leading + 1), expected.at(fill.leading + 1));
    // Null and missing must give the same records, so a reader of a list need not know which of
    // them the service sent.
    QCOMPARE(fill.records(withNull), got);
}

void TestRecords::unreadMembersAreIgnored_data()
{
    emptyArrayGivesEmptyList_data();
}

void TestRecords::unreadMembersAreIgnored()
{
    QFETCH(int, kind);
    const FillKind &fill = fillKinds().at(kind);
    const QJsonValue good = fixture(QString::fromLatin1(fill.fixture));
    QJsonArray elements = elementsOf(fill, good);
    QJsonObject first = elements.at(0).toObject();
    // A member that no fill knows, holding mixed types, must neither fail the element nor change
    // its record.
    first.insert(u"unexpectedMember"_s, QJsonArray{1, u"two"_s});
    // Names are matched with their letter case. A reader that ignored case could take this text
    // for "identifier", which has to be an integer, and the fill would fail.
    first.insert(u"Identifier"_s, u"wrong case, another member"_s);
    elements.replace(0, first);

    RecordLists plain;
    QVERIFY(fill.fill(plain, good).ok());
    RecordLists extra;
    const FillResult result = fill.fill(extra, withElements(fill, good, elements));
    QVERIFY2(result.ok(), qPrintable(result.reason()));
    // The altered input must give the same records as the untouched fixture, field by field.
    QCOMPARE(fill.records(extra), fill.records(plain));
}

void TestRecords::integerForms_data()
{
    // Holds the JSON text of one value, which the test places into an answer. This way the JSON
    // parser is part of what is tested, unlike in wholeNumbers, where ready values are handed
    // over.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("identifier");

    QTest::newRow("integer") << QByteArray("3") << true << u"3"_s;
    QTest::newRow("zero") << QByteArray("0") << true << u"0"_s;
    QTest::newRow("negative") << QByteArray("-5") << true << u"-5"_s;
    // How a number is written does not matter, only its value: 3.0 is 3 and 1e3 is 1000.
    QTest::newRow("whole double") << QByteArray("3.0") << true << u"3"_s;
    QTest::newRow("exponent, whole") << QByteArray("1e3") << true << u"1000"_s;
    QTest::newRow("largest int") << QByteArray("2147483647") << true << u"2147483647"_s;
    QTest::newRow("smallest int") << QByteArray("-2147483648") << true << u"-2147483648"_s;
    // A fraction is an error and is not rounded or cut to 3.
    QTest::newRow("fraction") << QByteArray("3.5") << false << QString();
    QTest::newRow("small fraction") << QByteArray("0.001") << false << QString();
    QTest::newRow("beyond int") << QByteArray("2147483648") << false << QString();
    QTest::newRow("below int") << QByteArray("-2147483649") << false << QString();
    QTest::newRow("beyond 64 bits") << QByteArray("1e20") << false << QString();
    QTest::newRow("digits as text") << QByteArray("\"3\"") << false << QString();
    QTest::newRow("truth value") << QByteArray("true") << false << QString();
    QTest::newRow("array") << QByteArray("[3]") << false << QString();
    // Null succeeds and leaves the field absent, so the expected text is the "-" that field gives
    // for an empty optional.
    QTest::newRow("null") << QByteArray("null") << true << u"-"_s;
}

void TestRecords::integerForms()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, identifier);
    RecordLists lists;
    // For the row "integer" this gives {"data": [{"identifier": 3, "courseName": "x"}]}. The
    // second member is always valid, so success or failure depends on the number alone.
    const QByteArray answer = R"({"data": [{"identifier": )" + json + R"(, "courseName": "x"}]})";
    const FillResult result = CourseListData::courseData(lists.courseList, parse(answer.constData()));
    QCOMPARE(result.ok(), ok);
    if (ok) {
        QCOMPARE(lists.courseList.size(), 1);
        QCOMPARE(field(lists.courseList.at(0).identifier), identifier);
    } else {
        // The course name was readable, yet no half-filled record may be left in the list.
        QVERIFY(lists.courseList.isEmpty());
        QVERIFY2(result.reason().contains(u"\"identifier\""), qPrintable(result.reason()));
    }
}

void TestRecords::nestedMember_data()
{
    // Holds a whole member, name and value, so that a row can leave "class" out by giving an
    // unrelated member in its place.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("className");

    QTest::newRow("name") << QByteArray(R"("class": {"name": "Grade 9"})") << true << u"\"Grade 9\""_s;
    QTest::newRow("parent missing") << QByteArray(R"("other": 1)") << true << u"-"_s;
    QTest::newRow("parent null") << QByteArray(R"("class": null)") << true << u"-"_s;
    // An object without "name" counts like a missing one: the parent has the right type, and there
    // is simply nothing to read in it.
    QTest::newRow("parent empty") << QByteArray(R"("class": {})") << true << u"-"_s;
    QTest::newRow("name null") << QByteArray(R"("class": {"name": null})") << true << u"-"_s;
    QTest::newRow("name number") << QByteArray(R"("class": {"name": 9})") << false << QString();
    QTest::newRow("name object") << QByteArray(R"("class": {"name": {"ar": "x"}})") << false << QString();
    // A parent that is itself a text is not taken for the name, though it would read well on a
    // screen.
    QTest::newRow("parent text") << QByteArray(R"("class": "Grade 9")") << false << QString();
    QTest::newRow("parent array") << QByteArray(R"("class": [{"name": "Grade 9"}])") << false << QString();
    QTest::newRow("parent number") << QByteArray(R"("class": 9)") << false << QString();
    QTest::newRow("parent truth value") << QByteArray(R"("class": false)") << false << QString();
}

void TestRecords::nestedMember()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, className);
    RecordLists lists;
    // The teacher's nested name is always valid and comes before the tested member, so its value
    // can be checked as well.
    const QByteArray answer = R"({"data": [{"identifier": 1, "teacherData": {"name": "T"}, )" + json + "}]}";
    const FillResult result = CourseListData::courseData(lists.courseList, parse(answer.constData()));
    QCOMPARE(result.ok(), ok);
    if (ok) {
        QCOMPARE(lists.courseList.size(), 1);
        QCOMPARE(field(lists.courseList.at(0).className), className);
        // A sibling nested member is read on its own.
        QCOMPARE(lists.courseList.at(0).teacherName, std::optional<QString>(u"T"_s));
    } else {
        QVERIFY(lists.courseList.isEmpty());
        // The reason must name the parent "class" both when the parent has the wrong type and when
        // only the name inside it does.
        QVERIFY2(result.reason().contains(u"\"class\""), qPrintable(result.reason()));
    }
}

void TestRecords::rawJsonKeptAsSent_data()
{
    QTest::addColumn<QByteArray>("json");
    // The kept value in the form field gives it, which is compact JSON: the blanks of the input
    // are gone, but types and values are the same.
    QTest::addColumn<QString>("kept");

    QTest::newRow("array") << QByteArray(R"([{"video_link": "v"}])") << u"[{\"video_link\":\"v\"}]"_s;
    QTest::newRow("empty array") << QByteArray("[]") << u"[]"_s;
    QTest::newRow("object") << QByteArray(R"({"a": 1})") << u"{\"a\":1}"_s;
    QTest::newRow("text") << QByteArray(R"("files")") << u"\"files\""_s;
    QTest::newRow("number") << QByteArray("2.5") << u"2.5"_s;
    QTest::newRow("truth value") << QByteArray("false") << u"false"_s;
    // Null leaves the optional empty; it is not kept as a value of type null. Code that finds a
    // value here may therefore rely on its not being null.
    QTest::newRow("null") << QByteArray("null") << u"-"_s;
}

void TestRecords::rawJsonKeptAsSent()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, kept);
    RecordLists lists;
    const QByteArray answer = R"({"data": [{"contentName": "x", "vimeoVideoFiles": )" + json + "}]}";
    const FillResult result =
        CourseSectionContentListData::sectionContentData(lists.sectionContentList, parse(answer.constData()));
    // Any type succeeds at this stage. Whether the value is usable is decided only when the
    // quality list reads it.
    QVERIFY2(result.ok(), qPrintable(result.reason()));
    QCOMPARE(lists.sectionContentList.size(), 1);
    QCOMPARE(field(lists.sectionContentList.at(0).vimeoVideoFiles), kept);

    // Whatever was kept, the quality list reads only an array and fails on anything else.
    if (lists.sectionContentList.at(0).vimeoVideoFiles) {
        const QJsonValue files = *lists.sectionContentList.at(0).vimeoVideoFiles;
        // The array row succeeds although its element has no "video_info", as a missing member is
        // only absent. The object, the text, the number and the truth value fail. The null row
        // does not get here, having kept nothing.
        QCOMPARE(VideoQualityList::videoQualityData(lists.videoQualityList, files).ok(), files.isArray());
    }
}

// Runs with a core application only, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

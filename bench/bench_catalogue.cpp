// Fills the catalogue from a 5,000-course answer and switches class chips, printing how long each
// step takes on the user-interface thread. See bench/README.md.

#include "app/my_app.h"
#include "model/filter_list_data.h"
#include "screens/all_courses_screen.h"
#include "services/networking.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qiro;

namespace {

// The chip label printed at the end spells out 5,000 as text, so change both together.
constexpr int kCourses = 5000;
// Shared by the course data and the chip list, so chips 1 to 12 carry the ids the courses use.
// With 5,000 courses a class holds 416 or 417 of them.
constexpr int kClasses = 12;
// Twenty rounds select classes 1 to 12 and then 1 to 8 again, as the chip id wraps with the class
// count.
constexpr int kRounds = 20;

// Builds the answer as text, so the decode step starts from bytes. Ids run from 1 to count.
QByteArray courseAnswer(int count)
{
    QJsonArray data;
    for (int i = 1; i <= count; ++i) {
        // The class follows from the id: course 11 is in class 12, course 12 in class 1. Every
        // third course has a null teacher image and every seventh is subscribed, so both branches
        // of those fields occur in the data.
        data.append(QJsonObject{
            {QStringLiteral("identifier"), i},
            {QStringLiteral("studyClassId"), 1 + i % kClasses},
            {QStringLiteral("courseImage"),
             QStringLiteral("https://api.qiro.sd/storage/courses/%1.png").arg(i)},
            {QStringLiteral("courseName"), QStringLiteral("الرياضيات المتقدمة %1").arg(i)},
            {QStringLiteral("class"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("الصف %1").arg(1 + i % kClasses)}}},
            {QStringLiteral("teacherData"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("أ. أحمد محمد")},
                         {QStringLiteral("subject"), QStringLiteral("رياضيات")}}},
            {QStringLiteral("teacherImage"),
             i % 3 ? QJsonValue(QStringLiteral("https://api.qiro.sd/storage/t/%1.png").arg(i))
                   : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("isUserSubscribe"), i % 7 == 0},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// The main screen the catalogue is a tab of.
class Host final : public Screen
{
public:
    // No view is loaded here; the host only serves as the screen the page's constructor asks for.
    QUrl viewUrl() const override { return {}; }
};

struct Stats
{
    double medianMs = 0;
    double maxMs = 0;
};

// Takes its own copy, so sorting leaves the caller's samples in round order. The list must not be
// empty. For an even count the upper of the two middle values is the median: with 20 samples that
// is index 10, the eleventh smallest.
Stats stats(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

void print(const char *what, const Stats &s)
{
    std::printf("%-44s median %8.3f ms   max %8.3f ms\n", what, s.medianMs, s.maxMs);
}

} // namespace

int main(int argc, char *argv[])
{
    // Settings and cache of a throw-away folder; no window is needed.
    QTemporaryDir home;
    // Both paths are set before the application and MyApp exist, so whatever looks them up later
    // finds the temporary folder. That folder is declared first and therefore removed last, after
    // the objects that may write to it.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8() + "/config");
    qputenv("XDG_CACHE_HOME", home.path().toUtf8() + "/cache");
    // A platform chosen by the caller wins. It has to be in place before QGuiApplication is
    // constructed, because that is when Qt loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    MyApp root;
    QJsonArray classes;
    for (int c = 1; c <= kClasses; ++c)
        classes.append(QJsonObject{{QStringLiteral("identifier"), c},
                                   {QStringLiteral("className"), QStringLiteral("الصف %1").arg(c)}});
    (void)StudyClassFilterListBar::studyClassFilterData(root.records().studyClassBarList,
                                                        QJsonObject{{QStringLiteral("data"), classes}});

    // Made once, outside the rounds, so building the text is in none of the figures.
    const QByteArray body = courseAnswer(kCourses);
    std::printf("catalogue benchmark: %d courses, %d classes, %lld bytes of JSON, %d rounds\n", kCourses,
                kClasses, static_cast<long long>(body.size()), kRounds);

    std::vector<double> decode, fill, chip, all, count, rows;
    QElapsedTimer timer;
    Host host;
    // One page serves all rounds. It starts from an empty object, and from the second round on the
    // fill step runs on a page that was filled before.
    AllCoursePage page(root, RequestResult::fromJson(QJsonObject()), host);
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        const std::optional<QJsonValue> json = network::decodeJsonBody(body, "application/json");
        // The sample is stored before the result is checked, and nanoseconds divided by 1e6 give
        // milliseconds.
        decode.push_back(timer.nsecsElapsed() / 1e6);
        if (!json)
            return 1;

        timer.start();
        // Wrapping the decoded value in a RequestResult is part of the fill figure.
        if (!page.getCourseData(RequestResult::fromJson(*json)))
            return 1;
        fill.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        // Each round comes here with the whole catalogue shown, so the figure is for going from
        // all courses to one class.
        page.selectClass(1 + round % kClasses);
        chip.push_back(timer.nsecsElapsed() / 1e6);

        // What the count text reads after a chip.
        timer.start();
        const QString countText =
            QString::number(page.courseCount()) + QLatin1Char(' ') + QStringLiteral("courses found");
        count.push_back(timer.nsecsElapsed() / 1e6);
        if (countText.isEmpty())
            return 1;

        // The rows a full window of tiles reads: 4 columns by 4 visible rows, every role.
        timer.start();
        CourseListModel *model = page.courses();
        const QList<int> roles = model->roleNames().keys();
        int touched = 0;
        // Stops early if fewer than 16 rows are shown. Counting the valid values makes use of each
        // read, and a total of zero ends the run as failed.
        for (int row = 0; row < std::min(16, model->rowCount()); ++row)
            for (int role : roles)
                touched += model->data(model->index(row), role).isValid();
        rows.push_back(timer.nsecsElapsed() / 1e6);
        if (touched == 0)
            return 1;

        timer.start();
        // Class 0 matches no generated course, since their ids start at 1; it stands for the "all"
        // chip. Coming last, it also puts the full list back for the next round.
        page.selectClass(0);
        all.push_back(timer.nsecsElapsed() / 1e6);
    }

    print("decode the answer (JSON text -> value)", stats(decode));
    print("fill courseList and show it (getCourseData)", stats(fill));
    print("class chip (one class of 5,000)", stats(chip));
    print("\"all\" chip", stats(all));
    print("count text", stats(count));
    print("read 16 visible tiles, every role", stats(rows));
    std::printf("shown after the last round: %d courses\n", page.courseCount());
    return 0;
}

#include "media.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>

namespace qiro::devserver {
namespace {

const QColor kPrimary(0xFF, 0x70, 0x00); // #FF7000
const QColor kAccent(0xFF, 0x98, 0x00);  // orange #FF9800
const QColor kDeep(0xE6, 0x51, 0x00);
const QColor kInk(0x33, 0x33, 0x33);

// Bump when the way videos are made changes, so that files of earlier runs are not reused.
constexpr char kVideoRecipe[] = "v1";
constexpr int kVideoSeconds = 5;

constexpr qint64 kInstallerSize = 3 * 1024 * 1024 + 4321;

// Images never change between runs, so their date is fixed and caches stay valid across restarts.
QDateTime fixedDate()
{
    return QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
}

void loadFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const QDir dir(QStringLiteral(QIRO_DEVSERVER_FONT_DIR));
    const QStringList files{QStringLiteral("WorkSans-Regular.ttf"), QStringLiteral("WorkSans-Bold.ttf"),
                            QStringLiteral("NotoSansArabic-Regular.ttf"),
                            QStringLiteral("NotoSansArabic-Bold.ttf")};
    for (const QString &file : files) {
        if (dir.exists(file))
            QFontDatabase::addApplicationFont(dir.filePath(file));
    }
}

QFont font(int pixelSize, bool bold = false)
{
    QFont result;
    result.setFamilies(
        {QStringLiteral("Work Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")});
    result.setPixelSize(pixelSize);
    result.setBold(bold);
    return result;
}

void drawArabic(QPainter &painter, const QRect &rect, const QString &text, int flags)
{
    painter.save();
    painter.setLayoutDirection(Qt::RightToLeft);
    // Absolute, so that "right" stays right under the right-to-left layout.
    painter.drawText(rect, flags | Qt::AlignAbsolute, text);
    painter.restore();
}

void drawLatin(QPainter &painter, const QRect &rect, const QString &text, int flags)
{
    painter.save();
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(rect, flags, text);
    painter.restore();
}

void paintThemeBackground(QPainter &painter, const QRect &rect, quint32 seed)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, kPrimary);
    gradient.setColorAt(1, kAccent);
    painter.fillRect(rect, gradient);
    // A few soft circles, placed by the seed, so that neighbouring tiles differ.
    QRandomGenerator rng(seed);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        const int radius = rect.height() / 5 + static_cast<int>(rng.bounded(rect.height() / 3));
        const QPoint centre(static_cast<int>(rng.bounded(rect.width())),
                            static_cast<int>(rng.bounded(rect.height())));
        painter.setBrush(QColor(255, 255, 255, 22 + static_cast<int>(rng.bounded(20))));
        painter.drawEllipse(centre, radius, radius);
    }
}

void paintWordmark(QPainter &painter, const QPoint &topLeft, int height)
{
    const QRect badge(topLeft, QSize(height * 3, height));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(badge, height / 3.0, height / 3.0);
    painter.setPen(kPrimary);
    painter.setFont(font(height * 6 / 10, true));
    drawLatin(painter, badge, QStringLiteral("QIRO"), Qt::AlignCenter);
}

QString initials(const QString &englishName)
{
    static const QStringList titles{QStringLiteral("Dr"), QStringLiteral("Eng."), QStringLiteral("Sheikh")};
    QString result;
    const QStringList words = englishName.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (titles.contains(word))
            continue;
        result += word.at(0).toUpper();
        if (result.size() == 2)
            break;
    }
    return result;
}

QString duration(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// xorshift64*: fixed bytes for the installer, seeded by the version.
QByteArray installerBytes(int version)
{
    QByteArray data(kInstallerSize, Qt::Uninitialized);
    const QByteArray banner = QByteArrayLiteral("QIRO-DEVSERVER SAMPLE INSTALLER, version ") +
                              QByteArray::number(version) +
                              QByteArrayLiteral(". Not a program: a stand-in file for download tests.\n");
    quint64 state = 0x9E3779B97F4A7C15ULL ^ static_cast<quint64>(version);
    for (qsizetype i = 0; i < data.size(); ++i) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        data[i] = static_cast<char>((state * 0x2545F4914F6CDD1DULL) >> 56);
    }
    std::copy(banner.cbegin(), banner.cend(), data.begin());
    return data;
}

} // namespace

MediaLibrary::MediaLibrary(const Catalogue &catalogue, QString stateDir, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_stateDir(std::move(stateDir)), m_lastModified(fixedDate())
{
    loadFonts();
    m_cache.setMaxCost(96 * 1024 * 1024);
}

MediaLibrary::~MediaLibrary()
{
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

const QStringList &MediaLibrary::videoQualities()
{
    static const QStringList qualities{QStringLiteral("240p"), QStringLiteral("360p"), QStringLiteral("540p"),
                                       QStringLiteral("720p"), QStringLiteral("1080p")};
    return qualities;
}

Blob MediaLibrary::cached(const QString &key, const std::function<Blob()> &make)
{
    if (const Blob *hit = m_cache.object(key))
        return *hit;
    Blob blob = make();
    if (blob.isNull())
        return blob;
    m_cache.insert(key, new Blob(blob), blob.data.size());
    return blob;
}

Blob MediaLibrary::png(const QImage &image) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Blob::make(bytes, "image/png", "public, max-age=300", m_lastModified);
}

Blob MediaLibrary::jpeg(const QImage &image) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 82);
    return Blob::make(bytes, "image/jpeg", "public, max-age=300", m_lastModified);
}

Blob MediaLibrary::courseImage(int courseId)
{
    const Course *course = m_catalogue.course(courseId);
    if (!course)
        return {};
    return cached(QStringLiteral("course/%1").arg(courseId), [this, course] {
        const Subject &subject = m_catalogue.subject(*course);
        const StudyClass *studyClass = m_catalogue.studyClass(course->classId);
        QImage image(640, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintThemeBackground(painter, image.rect(), static_cast<quint32>(course->id));
        paintWordmark(painter, QPoint(24, 24), 40);
        painter.setPen(Qt::white);
        painter.setFont(font(64, true));
        drawArabic(painter, QRect(24, 110, 592, 90), subject.name.ar, Qt::AlignCenter);
        painter.setFont(font(34));
        drawLatin(painter, QRect(24, 200, 592, 50), subject.name.en, Qt::AlignCenter);
        if (studyClass) {
            painter.setPen(QColor(255, 255, 255, 230));
            painter.setFont(font(24));
            drawArabic(painter, QRect(24, 290, 592, 40), studyClass->name.ar, Qt::AlignCenter);
            drawLatin(painter, QRect(24, 330, 592, 36), studyClass->name.en, Qt::AlignCenter);
        }
        painter.end();
        return png(image);
    });
}

Blob MediaLibrary::teacherImage(int teacherId)
{
    const Teacher *teacher = m_catalogue.teacher(teacherId);
    if (!teacher)
        return {};
    return cached(QStringLiteral("teacher/%1").arg(teacherId), [this, teacher] {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(teacher->id % 2 ? kPrimary : kDeep);
        painter.drawEllipse(QRect(0, 0, 256, 256));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(12, 12, 232, 232));
        painter.setPen(teacher->id % 2 ? kPrimary : kDeep);
        painter.setFont(font(100, true));
        drawLatin(painter, QRect(0, 0, 256, 256), initials(teacher->name.en), Qt::AlignCenter);
        painter.end();
        return png(image);
    });
}

Blob MediaLibrary::lessonThumbnail(int lessonId)
{
    const Lesson *lesson = m_catalogue.lesson(lessonId);
    if (!lesson)
        return {};
    return cached(QStringLiteral("thumb/%1").arg(lessonId), [this, lesson] {
        const Course *course = m_catalogue.course(lesson->courseId);
        const Subject &subject = m_catalogue.subject(*course);
        QImage image(480, 270, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintThemeBackground(painter, image.rect(), static_cast<quint32>(lesson->id));
        // Play button.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 235));
        painter.drawEllipse(QPoint(96, 135), 52, 52);
        QPainterPath triangle;
        triangle.moveTo(80, 108);
        triangle.lineTo(80, 162);
        triangle.lineTo(124, 135);
        triangle.closeSubpath();
        painter.setBrush(kPrimary);
        painter.drawPath(triangle);
        painter.setPen(Qt::white);
        painter.setFont(font(30, true));
        drawArabic(painter, QRect(170, 60, 290, 50), QStringLiteral("الدرس %1").arg(lesson->number),
                   Qt::AlignRight | Qt::AlignVCenter);
        painter.setFont(font(24));
        drawLatin(painter, QRect(170, 110, 290, 40), QStringLiteral("Lesson %1").arg(lesson->number),
                  Qt::AlignRight | Qt::AlignVCenter);
        painter.setFont(font(20));
        drawLatin(painter, QRect(170, 150, 290, 36), subject.name.en, Qt::AlignRight | Qt::AlignVCenter);
        // Duration label.
        const QRect label(380, 222, 86, 34);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(label, 8, 8);
        painter.setPen(Qt::white);
        painter.setFont(font(20, true));
        drawLatin(painter, label, duration(lesson->durationSeconds), Qt::AlignCenter);
        painter.end();
        return jpeg(image);
    });
}

Blob MediaLibrary::adImage(int adId)
{
    const Ad *ad = m_catalogue.ad(adId);
    if (!ad)
        return {};
    return cached(QStringLiteral("ad/%1").arg(adId), [this, ad] {
        QImage image(800, 450, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintThemeBackground(painter, QRect(0, 0, 800, 260), static_cast<quint32>(1000 + ad->id));
        paintWordmark(painter, QPoint(32, 32), 56);
        painter.setPen(Qt::white);
        painter.setFont(font(46, true));
        drawArabic(painter, QRect(32, 110, 736, 70), ad->text1.ar, Qt::AlignCenter | Qt::TextWordWrap);
        painter.setFont(font(30));
        drawLatin(painter, QRect(32, 180, 736, 60), ad->text1.en, Qt::AlignCenter | Qt::TextWordWrap);
        painter.setPen(kInk);
        painter.setFont(font(24));
        drawArabic(painter, QRect(40, 276, 720, 90), ad->text2.ar, Qt::AlignCenter | Qt::TextWordWrap);
        painter.setFont(font(21));
        drawLatin(painter, QRect(40, 370, 720, 64), ad->text2.en, Qt::AlignCenter | Qt::TextWordWrap);
        painter.end();
        return png(image);
    });
}

Blob MediaLibrary::worksheetPdf(int worksheetId)
{
    return edited(worksheetFilePath(worksheetId), drawnWorksheetPdf(worksheetId));
}

Blob MediaLibrary::drawnWorksheetPdf(int worksheetId)
{
    const Worksheet *worksheet = m_catalogue.worksheet(worksheetId);
    if (!worksheet)
        return {};
    return cached(QStringLiteral("pdf/%1").arg(worksheetId), [this, worksheet] {
        const Course *course = m_catalogue.course(worksheet->courseId);
        const Subject &subject = m_catalogue.subject(*course);
        const StudyClass *studyClass = m_catalogue.studyClass(course->classId);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(120);
            writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            writer.setTitle(worksheet->title.en);
            writer.setCreator(QStringLiteral("qiro-devserver"));
            QPainter painter(&writer);
            painter.setRenderHint(QPainter::TextAntialiasing);
            const int width = writer.width();
            const int height = writer.height();

            auto header = [&](int page) {
                painter.fillRect(QRect(0, 0, width, 70), kPrimary);
                painter.setPen(Qt::white);
                painter.setFont(font(30, true));
                drawLatin(painter, QRect(16, 0, width / 2, 70), QStringLiteral("QIRO"),
                          Qt::AlignLeft | Qt::AlignVCenter);
                painter.setFont(font(18));
                drawArabic(painter, QRect(width / 2, 0, width / 2 - 16, 70),
                           subject.name.ar + QStringLiteral(" - ") +
                               (studyClass ? studyClass->name.ar : QString()),
                           Qt::AlignRight | Qt::AlignVCenter);
                painter.setPen(kInk);
                painter.setFont(font(14));
                drawLatin(painter, QRect(0, height - 30, width, 30),
                          QStringLiteral("%1 · page %2 of 3").arg(worksheet->title.en).arg(page),
                          Qt::AlignCenter);
            };

            const QList<std::pair<QString, QString>> templates{
                {QStringLiteral("عرّف %1 مع ذكر مثال."), QStringLiteral("Define %1 and give an example.")},
                {QStringLiteral("اذكر ثلاث حقائق عن %1."), QStringLiteral("State three facts about %1.")},
                {QStringLiteral("اشرح بأسلوبك أهمية %1."),
                 QStringLiteral("Explain in your own words why %1 matters.")},
                {QStringLiteral("اكتب سؤالاً عن %1 وأجب عنه."),
                 QStringLiteral("Write a question on %1 and answer it.")},
            };
            QRandomGenerator rng(static_cast<quint32>(worksheet->id));
            int question = 0;
            auto questions = [&](int top, int count) {
                int y = top;
                for (int i = 0; i < count; ++i) {
                    ++question;
                    const Bilingual &topic =
                        subject.topics.at(rng.bounded(static_cast<int>(subject.topics.size())));
                    const auto &[ar, en] = templates.at(rng.bounded(static_cast<int>(templates.size())));
                    const int a = static_cast<int>(rng.bounded(12, 99));
                    const int b = static_cast<int>(rng.bounded(2, 12));
                    painter.setPen(kInk);
                    painter.setFont(font(20, true));
                    drawArabic(painter, QRect(0, y, width, 34),
                               QStringLiteral("س%1: %2").arg(question).arg(ar.arg(topic.ar)),
                               Qt::AlignRight | Qt::TextWordWrap);
                    painter.setFont(font(17));
                    drawLatin(painter, QRect(0, y + 36, width, 30),
                              QStringLiteral("Q%1: %2").arg(question).arg(en.arg(topic.en)),
                              Qt::AlignLeft | Qt::TextWordWrap);
                    drawLatin(painter, QRect(0, y + 68, width, 30),
                              QStringLiteral("Warm-up: %1 × %2 = ______").arg(a).arg(b), Qt::AlignLeft);
                    painter.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 1, Qt::DashLine));
                    for (int line = 0; line < 3; ++line)
                        painter.drawLine(0, y + 120 + line * 34, width, y + 120 + line * 34);
                    y += 240;
                }
            };

            // Page 1: the title and the first questions.
            header(1);
            painter.setPen(kInk);
            painter.setFont(font(30, true));
            drawArabic(painter, QRect(0, 100, width, 48), worksheet->title.ar,
                       Qt::AlignRight | Qt::AlignVCenter);
            painter.setFont(font(24, true));
            drawLatin(painter, QRect(0, 150, width, 40), worksheet->title.en,
                      Qt::AlignLeft | Qt::AlignVCenter);
            painter.setFont(font(17));
            drawArabic(painter, QRect(0, 200, width, 60),
                       QStringLiteral("التعليمات: أجب عن جميع الأسئلة. الزمن: 45 دقيقة. %1")
                           .arg(worksheet->details.ar),
                       Qt::AlignRight | Qt::TextWordWrap);
            drawLatin(painter, QRect(0, 262, width, 60),
                      QStringLiteral("Instructions: answer every question. Time: 45 minutes. %1")
                          .arg(worksheet->details.en),
                      Qt::AlignLeft | Qt::TextWordWrap);
            questions(340, (height - 400) / 240);

            // Page 2: more questions.
            writer.newPage();
            header(2);
            questions(100, (height - 160) / 240);

            // Page 3: notes for the student.
            writer.newPage();
            header(3);
            painter.setPen(kInk);
            painter.setFont(font(24, true));
            drawArabic(painter, QRect(0, 100, width, 40), QStringLiteral("ملاحظات الطالب"), Qt::AlignRight);
            drawLatin(painter, QRect(0, 142, width, 40), QStringLiteral("Student notes"), Qt::AlignLeft);
            painter.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 1, Qt::DashLine));
            for (int y = 220; y < height - 60; y += 40)
                painter.drawLine(0, y, width, y);
            painter.end();
        }
        // Written anew in every run (a PDF carries its creation time), so dated by the run.
        return Blob::make(bytes, "application/pdf", "public, max-age=300", QDateTime::currentDateTimeUtc());
    });
}

qint64 MediaLibrary::installerSize()
{
    return kInstallerSize;
}

Blob MediaLibrary::installer(int version)
{
    return cached(QStringLiteral("installer/%1").arg(version), [this, version] {
        return Blob::make(installerBytes(version), "application/octet-stream", "public, max-age=3600",
                          m_lastModified);
    });
}

QString MediaLibrary::videoPath(const QString &quality) const
{
    return QDir(m_stateDir)
        .filePath(QStringLiteral("media/lesson-%1-%2.mp4").arg(QLatin1String(kVideoRecipe), quality));
}

void MediaLibrary::disableVideos()
{
    finishVideos(VideoState::Disabled,
                 QStringLiteral("video generation is switched off; lesson videos are not served"));
}

void MediaLibrary::startVideos(const QString &ffmpegProgram)
{
    if (m_videoState != VideoState::NotStarted)
        return;
    m_ffmpeg =
        QFileInfo(ffmpegProgram).isAbsolute() ? ffmpegProgram : QStandardPaths::findExecutable(ffmpegProgram);
    if (m_ffmpeg.isEmpty() || !QFileInfo(m_ffmpeg).isExecutable()) {
        finishVideos(VideoState::ToolMissing,
                     QStringLiteral("ffmpeg was not found (looked for \"%1\"); lesson videos are not served, "
                                    "everything else is")
                         .arg(ffmpegProgram));
        return;
    }
    QDir().mkpath(QDir(m_stateDir).filePath(QStringLiteral("media")));
    const QList<QSize> sizes{{426, 240}, {640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString quality = videoQualities().at(i);
        if (QFileInfo(videoPath(quality)).size() > 0 && loadVideo(quality))
            continue; // made by an earlier run with the same state directory
        m_videoJobs.append({quality, sizes.at(i), true});
    }
    m_videoState = VideoState::Generating;
    m_videoStatus = QStringLiteral("making lesson videos with %1").arg(m_ffmpeg);
    runNextVideoJob();
}

void MediaLibrary::runNextVideoJob()
{
    if (m_videoJobs.isEmpty()) {
        finishVideos(VideoState::Ready, QStringLiteral("lesson videos ready in %1")
                                            .arg(QDir(m_stateDir).filePath(QStringLiteral("media"))));
        return;
    }
    m_currentJob = m_videoJobs.takeFirst();
    const QString size =
        QStringLiteral("%1x%2").arg(m_currentJob.size.width()).arg(m_currentJob.size.height());
    const QString seconds = QString::number(kVideoSeconds);
    QStringList arguments{QStringLiteral("-hide_banner"),
                          QStringLiteral("-loglevel"),
                          QStringLiteral("error"),
                          QStringLiteral("-y"),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size, seconds),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
    if (m_currentJob.withText) {
        // The rendition's name burnt into the picture shows which quality is playing.
        arguments << QStringLiteral("-vf")
                  << QStringLiteral("drawtext=text='QIRO %1':fontsize=h/9:fontcolor=white:box=1:"
                                    "boxcolor=0xFF7000@0.85:boxborderw=12:x=(w-tw)/2:y=h-th-h/8")
                         .arg(m_currentJob.quality);
    }
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-crf") << QStringLiteral("30")
              << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-threads")
              << QStringLiteral("2") << QStringLiteral("-c:a") << QStringLiteral("aac")
              << QStringLiteral("-b:a") << QStringLiteral("64k") << QStringLiteral("-shortest")
              << QStringLiteral("-movflags") << QStringLiteral("+faststart")
              << videoPath(m_currentJob.quality) + QStringLiteral(".part.mp4");

    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProgram(m_ffmpeg);
    process->setArguments(arguments);
    connect(process, &QProcess::finished, this, &MediaLibrary::videoJobFinished);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            finishVideos(VideoState::Failed,
                         QStringLiteral("ffmpeg could not be started: %1").arg(process->errorString()));
        }
    });
    process->start();
}

void MediaLibrary::videoJobFinished(int exitCode, QProcess::ExitStatus status)
{
    QProcess *process = m_process;
    const QString output = process ? QString::fromLocal8Bit(process->readAll()).trimmed() : QString();
    if (process)
        process->deleteLater();
    const QString part = videoPath(m_currentJob.quality) + QStringLiteral(".part.mp4");
    if (status == QProcess::NormalExit && exitCode == 0 && QFileInfo(part).size() > 0) {
        QFile::remove(videoPath(m_currentJob.quality));
        if (QFile::rename(part, videoPath(m_currentJob.quality)) && loadVideo(m_currentJob.quality)) {
            runNextVideoJob();
            return;
        }
    }
    QFile::remove(part);
    if (m_currentJob.withText) {
        // An ffmpeg built without its text filter can still make the video, just without the label.
        m_currentJob.withText = false;
        m_videoJobs.prepend(m_currentJob);
        runNextVideoJob();
        return;
    }
    finishVideos(VideoState::Failed,
                 QStringLiteral("ffmpeg failed on the %1 video: %2").arg(m_currentJob.quality, output));
}

bool MediaLibrary::loadVideo(const QString &quality)
{
    QFile file(videoPath(quality));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 16 || data.mid(4, 4) != "ftyp")
        return false;
    m_videos.insert(quality,
                    Blob::make(data, "video/mp4", "public, max-age=3600", QFileInfo(file).lastModified()));
    return true;
}

void MediaLibrary::finishVideos(VideoState state, const QString &status)
{
    m_videoState = state;
    m_videoStatus = status;
    m_videoJobs.clear();
    // Always reported from the event loop, so that whoever started the work can connect first.
    QMetaObject::invokeMethod(
        this, [this, state] { Q_EMIT videosFinished(state == VideoState::Ready); }, Qt::QueuedConnection);
}

bool MediaLibrary::isStudentFilePath(const QString &path)
{
    static const QRegularExpression pattern(
        QStringLiteral("^/(video/(240p|360p|540p|720p|1080p)\\.mp4|storage/worksheets/\\d{1,9}\\.pdf)$"));
    return pattern.match(path).hasMatch();
}

QString MediaLibrary::videoFilePath(const QString &quality)
{
    return QStringLiteral("/video/%1.mp4").arg(quality);
}

QString MediaLibrary::worksheetFilePath(int worksheetId)
{
    return QStringLiteral("/storage/worksheets/%1.pdf").arg(worksheetId);
}

Blob MediaLibrary::studentFile(const QString &path)
{
    static const QRegularExpression video(QStringLiteral("^/video/(240p|360p|540p|720p|1080p)\\.mp4$"));
    static const QRegularExpression worksheet(QStringLiteral("^/storage/worksheets/(\\d{1,9})\\.pdf$"));
    if (const QRegularExpressionMatch match = video.match(path); match.hasMatch())
        return this->video(match.captured(1));
    if (const QRegularExpressionMatch match = worksheet.match(path); match.hasMatch())
        return worksheetPdf(match.captured(1).toInt());
    return {};
}

bool MediaLibrary::changeStudentFile(const QString &path)
{
    if (studentFile(path).isNull())
        return false;
    ++m_editions[path];
    return true;
}

Blob MediaLibrary::edited(const QString &path, Blob blob) const
{
    const int edition = m_editions.value(path);
    if (edition == 0 || blob.isNull())
        return blob;
    // Bytes each kind of file ignores: a "free" box after the last box of an MP4 file, a comment
    // line after the end of a PDF file. The file still opens, but it is another file.
    QByteArray data = blob.data;
    const QByteArray note = QByteArray("qiro-devserver edition ") + QByteArray::number(edition) + '\n';
    if (blob.contentType == "video/mp4") {
        const quint32 boxSize = quint32(8 + note.size());
        data += char((boxSize >> 24) & 0xFF);
        data += char((boxSize >> 16) & 0xFF);
        data += char((boxSize >> 8) & 0xFF);
        data += char(boxSize & 0xFF);
        data += "free";
        data += note;
    } else {
        data += "\n%" + note;
    }
    return Blob::make(std::move(data), blob.contentType, blob.cacheControl,
                      blob.lastModified.addSecs(qint64(edition) * 60));
}

} // namespace qiro::devserver
